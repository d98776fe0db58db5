#include "browser/window/address_text.h"

namespace vornel::browser {

QString AddressText(const QUrl& url) {
  QString text = url.toString();
  const QString encodedHost = url.host(QUrl::FullyEncoded);
  if (encodedHost.isEmpty()) return text;
  // QUrl shows Unicode only for the top-level domains on its list; a typed ねこ is shown as
  // the user typed it.
  const QString unicodeHost = QUrl::fromAce(encodedHost.toLatin1(), QUrl::IgnoreIDNWhitelist);
  if (unicodeHost.isEmpty() || unicodeHost == encodedHost) return text;
  qsizetype hostStart = text.indexOf(QLatin1String("//"));
  if (hostStart < 0) return text;
  hostStart += 2;
  if (!url.userInfo().isEmpty()) {
    const qsizetype at = text.indexOf(QLatin1Char('@'), hostStart);
    if (at < 0) return text;
    hostStart = at + 1;
  }
  if (text.mid(hostStart, encodedHost.size()).compare(encodedHost, Qt::CaseInsensitive) != 0) {
    return text;
  }
  return text.replace(hostStart, encodedHost.size(), unicodeHost);
}

}  // namespace vornel::browser
