/*
 * A document with nothing in it: each call answers at once, gathering no bodies, writing nothing,
 * and AnswerNext reports false.
 */
#include "browser/engine/memory_document.h"

namespace vornel::browser {

bool MemoryDocument::AnswerNext() {
  return false;
}
void MemoryDocument::GatherBodies(GatherDone done) {
  done({});
}
void MemoryDocument::WriteBodies(std::vector<std::u16string>, WriteDone done) {
  done({});
}
void MemoryDocument::Answer(std::function<void()> answer) {
  answer();
}

}  // namespace vornel::browser
