#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/Error.h"
#include "platform/random/RandomSource.h"

namespace korvane::random {

// A test source: hands out the given words in order, starting again from the
// first after the last, and counts the draws.
class ScriptedRandomSource : public RandomSource {
 public:
  explicit ScriptedRandomSource(std::vector<std::uint32_t> words) : words_(std::move(words)) {}

  std::uint32_t NextWord() override {
    if (words_.empty()) throw Error("The scripted random source holds no words.");
    const std::uint32_t word = words_[draws_ % words_.size()];
    ++draws_;
    return word;
  }

  std::size_t Draws() const { return draws_; }

 private:
  std::vector<std::uint32_t> words_;
  std::size_t draws_ = 0;
};

}  // namespace korvane::random
