#pragma once

#include <string>

// The frame of the reporter's HTML pages: one self-contained HTML5 document with its style
// sheet inline, and no file, font or script from elsewhere. The pages are well-formed XML
// as well (void elements closed with "/>", no named character references but the XML
// ones), so that an XML parser can check them.

/// The page up to and including its heading; the heading is also the page's title.
std::string html_page_start(const std::string& heading);
/// The end of the page.
std::string html_page_end();
