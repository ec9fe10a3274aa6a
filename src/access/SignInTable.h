// The sign-in table: which staff account each issued sign-in token belongs to. It lives in memory
// only, so every start of the program begins with nobody signed in. Request threads read and
// change it at the same time, so it keeps its own lock and hands out copies.
#pragma once
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace orvela {

class SignInTable {
 public:
  void Add(const std::string& token, const std::string& userId);
  // The user id the token was issued to; nullopt for a token never issued or signed out.
  std::optional<std::string> UserIdFor(const std::string& token) const;
  void Remove(const std::string& token);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> userIds_;
};

}  // namespace orvela
