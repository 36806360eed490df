#pragma once

#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

// Captures what is written to std::cout for the life of the object.
class CaptureConsole {
 public:
  CaptureConsole() : old_(std::cout.rdbuf(text_.rdbuf())) {}
  ~CaptureConsole() { std::cout.rdbuf(old_); }
  CaptureConsole(const CaptureConsole&) = delete;
  CaptureConsole& operator=(const CaptureConsole&) = delete;
  std::string text() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* old_;
};
