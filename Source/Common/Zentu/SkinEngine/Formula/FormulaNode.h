#pragma once
// A read-only view of one node of a parsed formula tree. Views are small values; they stay
// valid only while the CFormulaParse that produced them lives. Not thread-safe (the parse's
// string factory is used to read texts).

struct ANTLR3_BASE_TREE_struct;

namespace Zentu::SkinEngine {

// The node kinds the formula builders dispatch on.
enum class EFormulaNodeKind
{
  Param,  // parameter reference: one IDENT leaf under it
  Negate, // unary minus: one operand
  String,
  Or,
  And,
  Equals,
  NotEquals,
  LowerThan,
  LowerThanEqual,
  GreaterThan,
  GreaterThanEqual,
  Plus,
  Minus,
  Mult,
  Div,
  Mod,
  Pow,
  Not, // logical not: one operand
  Integer,
  Float,
  DateTime,
  Boolean,
  Ident, // a call (its children are the arguments) or the leaf under Param
  Other  // anything else (never made by a successful parse)
};

class CFormulaNode
{
public:
  CFormulaNode() = default;
  // text: the parsed text, from which positions are counted.
  CFormulaNode(ANTLR3_BASE_TREE_struct* tree, const char* text) : m_tree(tree), m_text(text) {}

  bool IsNull() const { return m_tree == nullptr; }
  EFormulaNodeKind GetKind() const;
  // The token's text as written ("PARAM" and "NEGATE" for the imaginary nodes); never null.
  const char* GetText() const;
  int GetChildCount() const;
  // A null view when the index is out of range.
  CFormulaNode GetChild(int index) const;
  // The 1-based line and column of the node's token, for messages; 0 for the imaginary nodes.
  int GetLine() const;
  int GetColumn() const;

private:
  ANTLR3_BASE_TREE_struct* m_tree = nullptr;
  const char* m_text = nullptr;
};

} // namespace Zentu::SkinEngine
