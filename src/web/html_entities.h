#pragma once

#include <QStringView>

namespace web {

// Looks up an HTML5 named character reference by its name without the "&", including the
// ";" when the reference has one ("amp;", "amp", "NotEqualTilde;"). A reference stands for
// one or two code points; `second` is 0 when there is only one. Returns false when the name
// is not in the list.
bool lookup_html_entity(QStringView name, char32_t* first, char32_t* second);

// The longest name in the list, ";" included; no reference can be longer.
constexpr int MAX_HTML_ENTITY_NAME = 32;

} // namespace web
