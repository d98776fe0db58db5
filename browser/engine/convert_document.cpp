#include "browser/engine/convert_document.h"

namespace vornel::browser {

void ConvertDocument(PageDocument&, const Pairs&, ConvertDocumentDone done) {
  done({});
}

}  // namespace vornel::browser
