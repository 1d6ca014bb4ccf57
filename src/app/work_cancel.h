#pragma once
// Long work that the user can cancel: the work reports its progress through a callback,
// and the callback throws KcCancelled once the user has asked to stop. The work then ends
// where it is: what it had finished stays, and it leaves no partial file behind.
#include <exception>

class KcCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "The work was cancelled."; }
};
