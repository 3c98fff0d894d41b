/*
 * Supplies two fixed texts for the picture tool: a sample settings document and the HTML of a
 * login page. The login page is shown at the address of one of the saved sites. Both functions
 * only return constants, so they share no state and can be called in any order.
 */
#include "SamplePages.h"

namespace korvane::pictures {

// Line breaks in the script are stored as the dialog stores them: CR LF after
// every line, escaped so that the parser keeps them.
std::string SampleSettings() {
  // A raw string keeps the attribute quotes unescaped. The first site's url and host equal
  // kLoginAddress, so the dialog finds that record for the login page. The "&amp;" in the company
  // name keeps the document well formed, and only the checkout site, whose url carries a query,
  // has default "-1".
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<korvane>
  <sites>
    <site url="https://mail.example/login" host="https://mail.example/login" noauto="0" default="0"
          oncomplete="// Stay signed in on this computer.&#13;&#10;var keep = document.getElementById(&quot;remember&quot;);&#13;&#10;if (keep != null) keep.checked = true;&#13;&#10;">
      <inbox id="user/session" name="user/session" value="jordan.avery" type="TEXT"/>
      <inbox id="pass/session" name="pass/session" value="harbour-lights-42" type="PASSWORD"/>
      <autolink id="signin" name="go" text="Sign in" type="submit" url="https://mail.example/login"/>
    </site>
    <site url="https://shop.example/checkout?step=2" host="https://shop.example/checkout" default="-1">
      <inbox id="coupon" name="coupon" value="SPRING10" type="TEXT"/>
    </site>
    <site url="https://shop.example/account/addresses" host="https://shop.example/account/addresses"/>
    <site url="https://bank.example/online/signin" host="https://bank.example/online/signin" noauto="-1">
      <inbox id="customer" name="customer" value="40921873" type="TEXT"/>
    </site>
    <site url="https://forum.example/register" host="https://forum.example/register"/>
    <site url="https://travel.example/booking/passengers?trip=LIS" host="https://travel.example/booking/passengers"/>
    <site url="http://intranet.example/timesheet" host="http://intranet.example/timesheet">
      <inbox id="project" name="project" value="Harbour redesign" type="TEXT"/>
    </site>
    <site url="https://library.example/renew" host="https://library.example/renew"/>
    <site url="https://news.example/subscribe?plan=weekly" host="https://news.example/subscribe"/>
  </sites>
  <options Autoload="-1" SaveSSL="-1" BarH="26" headers="0" autoloadcommon="-1" autosave="0"
           pwdlenght="14" pwdcopy="-1" showfirst="-1" updateexist="0"/>
  <commonfields name="jordan.avery" password="harbour-lights-42" email="jordan.avery@mail.example"
                firstname="Jordan" lastname="Avery" middlename="Lee" company="Avery &amp; Lund Design"
                address="12 Harbour Lane" address2="Flat 3" city="Port Ellery" state="Westshire"
                zip="PE4 2XY" country="United Kingdom" phone="+44 20 7946 0321" cardtype="Visa"
                cardnumber="4111 1111 1111 1111" expdate="09/28"/>
</korvane>
)";
}

// The checkbox id "remember" is the element the stored completion script looks up. The submit
// input's id, name and value match the stored autolink's id, name and text.
QString LoginPageHtml() {
  // The page script runs during loading, so the user field is filled and both cookies exist before
  // the load finishes.
  return QStringLiteral(R"(<!DOCTYPE html>
<html lang="en">
<head>
  <meta charset="utf-8">
  <title>Sign in - Mail</title>
</head>
<body>
  <h1>Sign in to Mail</h1>
  <form id="login" action="/session" method="post">
    <label>User name <input type="text" id="user" name="user" autocomplete="username"></label>
    <label>Password <input type="password" id="pass" name="pass"></label>
    <label><input type="checkbox" id="remember" name="remember"> Stay signed in</label>
    <input type="hidden" name="token" value="b7f3c2e9">
    <input type="submit" id="signin" name="go" value="Sign in">
  </form>
  <script>
    document.cookie = "lang=en-GB; path=/";
    document.cookie = "last_user=jordan.avery%40mail.example; path=/";
    document.getElementById("user").value = "jordan.avery";
  </script>
</body>
</html>
)");
}

}  // namespace korvane::pictures
