#pragma once

#include <QString>
#include <QUrl>
#include <string>

// What the pictures show: a settings file of a fictional user and the login
// page of one of the saved sites.
namespace korvane::pictures {

// The address the login page is shown at; the sample settings hold its site.
inline constexpr const char* kLoginAddress = "https://mail.example/login";

// A settings document with a handful of saved sites, common fields and
// options, the login page's site with two saved inputs, an element to click
// and a short completion script.
std::string SampleSettings();

// The login page: user name, password, a check box and "Sign in" in a form
// that posts to /session, and two cookies its script sets.
QString LoginPageHtml();

}  // namespace korvane::pictures
