// Standard-output buffer that prefixes every console line with "KRV: ".
#ifndef KRV_CONSOLE_BUF_H
#define KRV_CONSOLE_BUF_H

#include <ios>
#include <streambuf>
#include <string>

class KrvConsoleBuf : public std::streambuf {
 public:
  KrvConsoleBuf();
  ~KrvConsoleBuf() override;

 protected:
  int overflow(int c) override;
  int sync() override;

 private:
  // The buffer may be built by a static initialiser that runs before the
  // standard streams exist: this makes sure std::cout is there first.
  std::ios_base::Init streams_Ready;
  std::string line;
  std::streambuf* previous;
};

#endif
