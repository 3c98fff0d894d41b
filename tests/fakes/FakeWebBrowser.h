#pragma once

#include <memory>
#include <utility>

#include "platform/Error.h"
#include "platform/html/Page.h"

namespace korvane::fakes {

// The browser window: shows one document, or none (then reading it throws).
class FakeWebBrowser : public html::WebBrowser {
 public:
  explicit FakeWebBrowser(std::shared_ptr<html::Document> document = nullptr)
      : document_(std::move(document)) {}

  std::shared_ptr<html::Document> CurrentDocument() override {
    if (!document_) throw Error("The browser shows no page.");
    return document_;
  }

  void Show(std::shared_ptr<html::Document> document) { document_ = std::move(document); }

 private:
  std::shared_ptr<html::Document> document_;
};

}  // namespace korvane::fakes
