#pragma once
// libsoup's server messages as the web shell uses them: answering, reading a bounded body, and
// holding a message open past its handler (an answer that comes later, an event stream).
#include <libsoup/soup.h>

#include <string>

namespace ondalume::web {

bool is_method(SoupServerMessage* msg, const char* method);
void respond(SoupServerMessage* msg, int status, const char* type, const std::string& body);
void respond_text(SoupServerMessage* msg, int status, const std::string& text);
std::string request_body(SoupServerMessage* msg);
// The value of a request header, "" when absent.
std::string_view request_header(SoupServerMessage* msg, const char* name);

// Once the headers are read, before the body: every answer closes its connection, and a body
// larger than the bound, or of a length not given, is refused without being kept.
void before_body(SoupServerMessage* msg);

// A message kept open past its handler, with the signal that tells us when it is over.
class HeldMessage {
 public:
  explicit HeldMessage(SoupServerMessage* message);
  ~HeldMessage();
  HeldMessage(const HeldMessage&) = delete;
  HeldMessage& operator=(const HeldMessage&) = delete;

  SoupServerMessage* msg() const { return msg_; }
  bool finished() const { return finished_; }

 private:
  SoupServerMessage* msg_;
  gulong finished_handler_ = 0;
  bool finished_ = false;
};

}  // namespace ondalume::web
