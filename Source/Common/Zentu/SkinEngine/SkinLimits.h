#pragma once

// Every bound the skin language puts on what a skin or model file can make it do. Skins are
// files users download and exchange: each bound is far above what a reasonable skin reaches,
// and each one hit ends the parse as failed with an error naming the bound, the file and the line.

#include <cstddef>

namespace Zentu::SkinEngine::Limits {

// Characters of one attribute value after $name$ substitution (variables, template parameters,
// definitions).
inline constexpr std::size_t kMaxValueLength = std::size_t{1} << 20;

// Characters of all substituted values of one parse together.
inline constexpr std::size_t kMaxSubstitutedPerParse = std::size_t{64} << 20;

// Bytes of one skin or model file.
inline constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;

// Characters of a formula's text; longer texts never reach the formula parser.
inline constexpr std::size_t kMaxFormulaLength = 64 * 1024;

// Parentheses nested in one formula.
inline constexpr int kMaxFormulaParentheses = 200;

// Nesting of a built formula: operands of calls, signs and parentheses. A chain of operators at
// one level (a+b+c+...) counts once, however long it is.
inline constexpr int kMaxFormulaNesting = 400;

// XML elements open at once, across included files.
inline constexpr int kMaxElementDepth = 256;

// Elements (and REPEAT iterations) one parse may dispatch before it is stopped as runaway.
inline constexpr long kMaxElementsPerParse = 1L << 20;

// Files open at once through INCLUDE.
inline constexpr int kMaxIncludeDepth = 32;

// Levels of definitions resolved for one element.
inline constexpr int kMaxDefinitionDepth = 64;

// Nested uses of one template.
inline constexpr int kMaxTemplateInstantiations = 256;

// Replays nested in one another (templates within templates, deep bodies).
inline constexpr int kMaxReplayDepth = 2048;

// Items of one COLLECTION, whatever its count, its max_count or a restored state says.
inline constexpr int kMaxCollectionItems = 4096;

// Elements nested in one recorded template, REPEAT body or collection content.
inline constexpr int kMaxRecordedDepth = 512;

// Pixels of the skin window's width and height: its buffers grow with their product.
inline constexpr int kMaxWindowExtent = 4096;

// Pixels of a widget's width and height.
inline constexpr int kMaxWidgetExtent = 4096;

// Pixels of a font's height and width: glyphs are drawn whole at that size.
inline constexpr int kMaxFontPixels = 1024;

} // namespace Zentu::SkinEngine::Limits
