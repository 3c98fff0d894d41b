#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/html/UserProfile.h"

// The operations the system uses on a browser page. Every call may throw
// korvane::Error (a frame from another origin refuses access, an element
// cannot be read). Implementations: QtWebEngine (WebEnginePage.h) and the
// in-memory page of the tests.
namespace korvane::html {

class InputElement {
 public:
  virtual ~InputElement() = default;
  // The input's type as the page reports it ("text", "password", ...);
  // email, tel, url, search and number inputs read as "text".
  virtual std::string Type() = 0;
  virtual std::string Id() = 0;
  virtual std::string Name() = 0;
  virtual std::string Value() = 0;
  // The `action` attribute of the form holding the element, as written in the
  // page; nullopt when the element is in no form.
  virtual std::optional<std::string> FormAction() = 0;
  // The element's vCard name, else the one its autocomplete purpose stands
  // for: a vCard name, or one of the page library's own for the purposes
  // without one ("korvane.Password", "korvane.Other", ...); throws when the
  // element declares neither.
  virtual std::string VCardName() = 0;
  // VCardName(), or empty where the element declares none. The fill asks it
  // of every input a common field may go into, where most declare nothing:
  // an implementation that knows answers without throwing.
  virtual std::string VCardNameOrEmpty() {
    try {
      return VCardName();
    } catch (const std::exception&) {
      return {};
    }
  }
  // Later reads of Value() return the new text.
  virtual void SetValue(const std::string& value) = 0;
  virtual void Click() = 0;
};

// A document's INPUT elements in document order.
class InputCollection {
 public:
  virtual ~InputCollection() = default;
  virtual int Length() = 0;
  virtual std::shared_ptr<InputElement> Item(int index) = 0;
};

class Document;

// A document's frames, by 0-based position.
class FrameCollection {
 public:
  virtual ~FrameCollection() = default;
  virtual int Length() = 0;
  // The document shown in frame `index`; throws when access is refused.
  virtual std::shared_ptr<Document> ItemDocument(int index) = 0;
};

class Document {
 public:
  virtual ~Document() = default;
  // The document's full address, query included.
  virtual std::string Url() = 0;
  virtual std::shared_ptr<InputCollection> Inputs() = 0;
  // The document's BUTTON elements in document order, read as inputs: the
  // type is the button's (submit, button, reset), the value its caption
  // (its text, runs of blanks made one). Offered as elements to click.
  virtual std::shared_ptr<InputCollection> Buttons() = 0;
  virtual std::shared_ptr<FrameCollection> Frames() = 0;
  // Puts the user's common fields (`values`: the 17 values by row, empty
  // where none is stored) into the document's empty text and password inputs
  // that a person can see and type into, as the page library's rules choose
  // (common-fields.js). Values written before travel ahead of it.
  virtual void FillCommonFields(const std::vector<std::string>& values) = 0;
  // The cookies visible to the document, as one text.
  virtual std::string Cookie() = 0;
  // The browser's profile of its user, as the document's navigator offers it.
  virtual std::shared_ptr<UserProfile> Profile() { return BrowserUserProfile(); }
  // Applies the values written so far (they may wait to travel with the next
  // call). Throws when writes could not reach the page: the page is gone or
  // its document was replaced. An element that refused its value is no error.
  virtual void Flush() = 0;
};

// The browser window that hosts the bar.
class WebBrowser {
 public:
  virtual ~WebBrowser() = default;
  // The document now shown; throws when there is none.
  virtual std::shared_ptr<Document> CurrentDocument() = 0;
  // The address the browser shows, in the one form used everywhere (site
  // records, the dialog, messages): fully percent-encoded, as the page's
  // `location.href` gives it, so a page saved under it is found again.
  virtual std::string Address() = 0;
  // Ends any loading in the window.
  virtual void Stop() = 0;
  // Starts loading `address` (an absolute URL) in the window; returns at once.
  virtual void Navigate(const std::string& address) = 0;
  // Applies the values written into any of its documents so far, as
  // Document::Flush does.
  virtual void Flush() = 0;
};

}  // namespace korvane::html
