#pragma once

// Element and attribute names of the skin language's preprocessor, as written in skin and
// model files.

namespace Zentu::SkinEngine::Names {

// Directive elements.
inline constexpr const char* kInclude = "INCLUDE";
inline constexpr const char* kIncludeOnce = "INCLUDE_ONCE";
inline constexpr const char* kDefine = "DEFINE";
inline constexpr const char* kUndefine = "UNDEFINE";
inline constexpr const char* kTemplate = "TEMPLATE";
inline constexpr const char* kTemplateInnerContent = "TEMPLATE_INNER_CONTENT";
inline constexpr const char* kVariable = "VARIABLE";
inline constexpr const char* kLocalVariable = "LOCAL_VARIABLE";
inline constexpr const char* kRepeat = "REPEAT";
inline constexpr const char* kScript = "SCRIPT";

// Root elements.
inline constexpr const char* kSkinRoot = "SKIN";
inline constexpr const char* kModelRoot = "MODEL";

// Attributes read by the directives.
inline constexpr const char* kFile = "file";
inline constexpr const char* kId = "id";
inline constexpr const char* kValue = "value";
inline constexpr const char* kFormula = "formula";
inline constexpr const char* kOverride = "override";
inline constexpr const char* kSrc = "src";
inline constexpr const char* kCount = "count";
inline constexpr const char* kStart = "start";
inline constexpr const char* kIndexList = "index_list";
inline constexpr const char* kIndexName = "index_name";
inline constexpr const char* kDefaultIndexName = "index";
inline constexpr const char* kBaseType = "base_type";

// Ids of the internal templates.
inline constexpr const char* kRepeatTemplateId = "RepeatTemplate";
inline constexpr const char* kRecordedContentId = "RecordedContent";

// Keys of the parser's public state.
inline constexpr const char* kRootFilePath = "rootFilePath";
inline constexpr const char* kCurrentFile = "currentFile";

// Keys of saved definitions and templates.
inline constexpr const char* kItemsCount = "itemsCount";
inline constexpr const char* kItemPrefix = "item";
inline constexpr const char* kName = "name";
inline constexpr const char* kAttributes = "attributes";
inline constexpr const char* kChildrenCount = "childrenCount";
inline constexpr const char* kChildPrefix = "child";

} // namespace Zentu::SkinEngine::Names
