#pragma once

#include <QIcon>

namespace vornel::converter {

// The converter's window icon: two pages, the second taking the first's text in a new
// form, with an arrow between them; the installed icon files, at each of their sizes.
QIcon VornelpadIcon();

}  // namespace vornel::converter
