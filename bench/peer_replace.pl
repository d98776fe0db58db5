# Peer for the benchmark: the conversion as a perl user would write it.
# Usage: perl peer_replace.pl DICT.dic INPUT OUTPUT [SEPARATOR [ENCODING]]
# Reads a plain dictionary (one KEY<SEPARATOR>VALUE per CR LF line, no comments or escapes;
# SEPARATOR is "tab", the default, or "space"), slurps the text and runs s/\Q$k\E/$v/g for
# every pair in order. INPUT "-" reads standard input. UTF-8 text is handled as bytes, as a
# perl user would; another ENCODING (cp932) is decoded first, so that a key never matches
# across a character.
use strict;
use warnings;

my ($dictionary, $source, $target, $separatorName, $encoding) = @ARGV;
my $separator = ($separatorName // 'tab') eq 'space' ? ' ' : "\t";
my $layer = defined $encoding && $encoding ne 'utf-8' ? ":encoding($encoding)" : ':raw';
my @pairs;
open(my $dic, $layer eq ':raw' ? '<:raw' : '<:encoding(utf-8)', $dictionary)
  or die "$dictionary: $!";
{
  local $/ = "\r\n";
  while (my $line = <$dic>) {
    chomp $line;
    my $at = index($line, $separator);
    next if $at < 0;
    push @pairs, [substr($line, 0, $at), substr($line, $at + 1)];
  }
}
close $dic;

my $in;
if ($source eq '-') {
  $in = \*STDIN;
  binmode($in, $layer);
} else {
  open($in, "<$layer", $source) or die "$source: $!";
}
my $text = do { local $/; <$in> };
close $in;

for my $pair (@pairs) {
  my ($k, $v) = @$pair;
  $text =~ s/\Q$k\E/$v/g;
}

open(my $out, ">$layer", $target) or die "$target: $!";
print $out $text;
close $out or die "$target: $!";
