// Gives the precompiled-header host library one file to compile.
namespace {
[[maybe_unused]] constexpr int kPchHost = 0;
}
