#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Error.h"
#include "platform/html/Page.h"

namespace korvane::fakes {

// The browser window: shows one document, or none (then reading it throws).
// Records what it was asked to do; navigation only records the address.
class FakeWebBrowser : public html::WebBrowser {
 public:
  explicit FakeWebBrowser(std::shared_ptr<html::Document> document = nullptr)
      : document_(std::move(document)) {}

  std::shared_ptr<html::Document> CurrentDocument() override {
    ++documentReads_;
    if (!document_) throw Error("The browser shows no page.");
    return document_;
  }
  std::string Address() override { return CurrentDocument()->Url(); }
  void Stop() override { ++stops_; }
  void Navigate(const std::string& address) override { navigations_.push_back(address); }
  // Writes reach the fake page at once: only counted.
  void Flush() override { ++flushes_; }

  void Show(std::shared_ptr<html::Document> document) { document_ = std::move(document); }

  int DocumentReads() const { return documentReads_; }
  int Stops() const { return stops_; }
  int Flushes() const { return flushes_; }
  const std::vector<std::string>& Navigations() const { return navigations_; }

 private:
  std::shared_ptr<html::Document> document_;
  int documentReads_ = 0;
  int stops_ = 0;
  int flushes_ = 0;
  std::vector<std::string> navigations_;
};

}  // namespace korvane::fakes
