// SPDX-License-Identifier: GPL-3.0-or-later
// Sets the evaluation status aside while the fast pass loop reduces or checks something, and puts
// it back as it found it when it goes out of scope. Cleared, the error numbers start from 0
// meanwhile, so that what is reported can be read from them and told apart.
#pragma once

#include <cstdint>
#include <string>

#include "xxxx.hpp"

namespace Rlib::fast {

class StatusAside {
  public:
    enum class Numbers { kept, cleared };
    explicit StatusAside(Numbers numbers = Numbers::kept)
        : gerr_(xxxx::GERR), reported_(xxxx::reported_error), occurred_(xxxx::ERR_OCC), message_(xxxx::FEJL) {
        if (numbers == Numbers::cleared) xxxx::GERR = xxxx::reported_error = 0;
    }
    ~StatusAside() {
        xxxx::GERR = gerr_;
        xxxx::reported_error = reported_;
        xxxx::ERR_OCC = occurred_;
        xxxx::FEJL = std::move(message_);
    }
    StatusAside(const StatusAside&) = delete;
    StatusAside& operator=(const StatusAside&) = delete;

  private:
    std::uint16_t gerr_, reported_;
    bool occurred_;
    std::string message_;
};

} // namespace Rlib::fast
