// Pass 2: writes one converted module per source module into TARGETDIR.
#pragma once

namespace tarvx {

class Run;

class PassTwoWriter {
 public:
  explicit PassTwoWriter(Run& run);
  ~PassTwoWriter();
  void PassTwo();

 private:
  Run& run_;
};

}  // namespace tarvx
