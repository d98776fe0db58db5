#pragma once

#include <QString>
#include <QUrl>

namespace vornel::browser {

// The address as the address box shows it: a host of international characters in its
// Unicode form, whatever the top-level domain, while navigation keeps using the encoded
// (ACE) form. Everything else is as QUrl::toString gives it.
// Example: http://xn--28j8b/a gives "http://ねこ/a".
QString AddressText(const QUrl& url);

}  // namespace vornel::browser
