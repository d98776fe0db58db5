# Peer for the benchmark: the conversion as a perl user would write it.
# Usage: perl peer_replace.pl DICT.dic INPUT OUTPUT
# Reads the generated dictionaries (one KEY<TAB>VALUE per CR LF line, no comments or
# escapes), slurps the text and runs s/\Q$k\E/$v/g for every pair in order.
use strict;
use warnings;

my ($dictionary, $source, $target) = @ARGV;
my @pairs;
open(my $dic, '<:raw', $dictionary) or die "$dictionary: $!";
{
  local $/ = "\r\n";
  while (my $line = <$dic>) {
    chomp $line;
    my $tab = index($line, "\t");
    next if $tab < 0;
    push @pairs, [substr($line, 0, $tab), substr($line, $tab + 1)];
  }
}
close $dic;

open(my $in, '<:raw', $source) or die "$source: $!";
my $text = do { local $/; <$in> };
close $in;

for my $pair (@pairs) {
  my ($k, $v) = @$pair;
  $text =~ s/\Q$k\E/$v/g;
}

open(my $out, '>:raw', $target) or die "$target: $!";
print $out $text;
close $out or die "$target: $!";
