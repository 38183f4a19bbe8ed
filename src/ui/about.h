#pragma once

#include <QString>

// The libraries this copy runs on, for the About box and `corvanel --version`: Qt as loaded
// at run time, TagLib as built against (its release has no call that asks at run time).
QString library_versions();

// The About box's text: name and version, what the program does, its rights, the libraries.
QString about_text();
