#include "output/pass2.h"

#include "core/run.h"

namespace tarvx {

PassTwoWriter::PassTwoWriter(Run& run) : run_(run) {}
PassTwoWriter::~PassTwoWriter() = default;
void PassTwoWriter::PassTwo() {}

}  // namespace tarvx
