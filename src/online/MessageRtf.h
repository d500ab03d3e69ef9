#pragma once

#include <QByteArray>
#include <optional>

// A message from the server is shown as the words and pictures it carries, never as a
// document that reaches out: converting it must not fetch anything, which would tell the
// sender when it was read and let the sender make the clinic's machine call any address.
namespace MessageRtf {

// The RTF document with every field reduced to its last shown result (INCLUDEPICTURE,
// INCLUDETEXT, HYPERLINK and the rest lose their instructions; a link stays as its text),
// objects and drawing shapes reduced to their result pictures, and picture properties and
// the template reference dropped. Nothing if rtf is no RTF document (an office would read
// other formats, HTML among them, with their own ways of fetching) or nests deeper than any
// message does.
std::optional<QByteArray> withoutRemoteContent(const QByteArray& rtf);

} // namespace MessageRtf
