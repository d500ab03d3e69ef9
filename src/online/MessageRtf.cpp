#include "online/MessageRtf.h"

#include <memory>
#include <vector>

namespace MessageRtf {

namespace {

constexpr int MaxDepth = 200;

struct Group;

// A token as it was read (a control word with its delimiter, a control symbol, a run of
// text or binary data), or a group.
struct Item {
    QByteArray raw;
    QByteArray word; // the control word's letters, for control words only
    std::unique_ptr<Group> group;
};

struct Group {
    std::vector<Item> items;

    // The destination or kind: the first control word, past an optional "\*".
    QByteArray kind() const {
        for (const Item& item : items) {
            if (item.group)
                return {};
            if (item.raw == "\\*")
                continue;
            return item.word;
        }
        return {};
    }
    bool hasWord(const char* word) const {
        for (const Item& item : items) {
            if (!item.group && item.word == word)
                return true;
        }
        return false;
    }
};

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Parses the first group of rtf; groups left open at the end are closed.
std::unique_ptr<Group> parse(const QByteArray& rtf) {
    auto root = std::make_unique<Group>();
    std::vector<Group*> open{root.get()};
    const qsizetype n = rtf.size();
    qsizetype i = 1; // past the opening brace the caller has checked
    while (i < n && !open.empty()) {
        const char c = rtf[i];
        Group* current = open.back();
        if (c == '{') {
            if (int(open.size()) >= MaxDepth)
                return nullptr;
            current->items.push_back(Item{{}, {}, std::make_unique<Group>()});
            open.push_back(current->items.back().group.get());
            ++i;
        } else if (c == '}') {
            open.pop_back();
            ++i;
        } else if (c == '\\' && i + 1 < n && isLetter(rtf[i + 1])) {
            qsizetype end = i + 1;
            while (end < n && isLetter(rtf[end]))
                ++end;
            const QByteArray word = rtf.mid(i + 1, end - i - 1);
            const qsizetype numberStart = end;
            if (end < n && rtf[end] == '-')
                ++end;
            while (end < n && isDigit(rtf[end]))
                ++end;
            const QByteArray number = rtf.mid(numberStart, end - numberStart);
            if (end < n && rtf[end] == ' ')
                ++end;
            QByteArray raw = rtf.mid(i, end - i);
            i = end;
            // \binN: N bytes of raw data follow, braces and backslashes included.
            if (word == "bin") {
                const qsizetype length = qBound<qsizetype>(0, number.toLongLong(), n - i);
                raw += rtf.mid(i, length);
                i += length;
            }
            current->items.push_back(Item{raw, word, nullptr});
        } else if (c == '\\') {
            const qsizetype length = i + 1 < n && rtf[i + 1] == '\'' ? 4 : 2;
            current->items.push_back(Item{rtf.mid(i, length), {}, nullptr});
            i += length;
        } else {
            qsizetype end = i;
            while (end < n && rtf[end] != '{' && rtf[end] != '}' && rtf[end] != '\\')
                ++end;
            current->items.push_back(Item{rtf.mid(i, end - i), {}, nullptr});
            i = end;
        }
    }
    return root;
}

// Groups that hold nothing to show, only what reaches out or says where to.
bool dropped(const QByteArray& kind) {
    return kind == "fldinst" || kind == "objdata" || kind == "picprop" || kind == "template" || kind == "shpinst" ||
           kind == "datafield" || kind == "objclass" || kind == "objname" || kind == "hlsrc" || kind == "hlloc";
}

// The group a field, object or shape shows when it is not run: its result.
const char* resultOf(const Group& group) {
    if (group.hasWord("field"))
        return "fldrslt";
    if (group.hasWord("object"))
        return "result";
    if (group.hasWord("shp") || group.hasWord("shpgrp"))
        return "shprslt";
    return nullptr;
}

void write(const Group& group, QByteArray& out, bool skipKind = false);

void writeItems(const Group& group, QByteArray& out, bool skipKind) {
    bool kindSkipped = !skipKind;
    for (const Item& item : group.items) {
        if (item.group) {
            write(*item.group, out);
        } else if (!kindSkipped && (item.raw == "\\*" || !item.word.isEmpty())) {
            kindSkipped = !item.word.isEmpty();
        } else {
            out += item.raw;
        }
    }
}

void write(const Group& group, QByteArray& out, bool skipKind) {
    if (dropped(group.kind()))
        return;
    out += '{';
    if (const char* result = resultOf(group)) {
        // Only the result's content stays, in a plain group of its own.
        for (const Item& item : group.items) {
            if (item.group && item.group->kind() == result)
                writeItems(*item.group, out, true);
        }
    } else {
        writeItems(group, out, skipKind);
    }
    out += '}';
}

} // namespace

std::optional<QByteArray> withoutRemoteContent(const QByteArray& rtf) {
    if (!rtf.startsWith("{\\rtf"))
        return std::nullopt;
    const std::unique_ptr<Group> root = parse(rtf);
    if (!root)
        return std::nullopt;
    QByteArray out;
    out.reserve(rtf.size());
    write(*root, out);
    return out;
}

} // namespace MessageRtf
