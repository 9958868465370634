// Standard-output buffer that prefixes every console line with "KRV: ".
#ifndef KRV_CONSOLE_BUF_H
#define KRV_CONSOLE_BUF_H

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
  std::string line;
  std::streambuf* previous;
};

#endif
