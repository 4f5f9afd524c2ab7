#pragma once

// Receivers of the element stream of a skin or model file: the skin parser itself, and every
// replay of recorded content (templates, repeats, collections) goes through the same faces.

namespace Zentu::Containers {
class INamedAttributes;
}

namespace Zentu::SkinEngine {

struct SSubstitution;

class IParserElementHandler
{
public:
  // The attributes may be changed by the receiver (definitions and variables are written into
  // them before any element handler sees them). Both return false to fail the parse.
  virtual bool OnStartElement(const char* name, Containers::INamedAttributes& attributes) = 0;
  virtual bool OnEndElement(const char* name) = 0;
  virtual ~IParserElementHandler() = default;
};

// Optional second face of an element handler: replays of recorded content ask it whether they
// must stop (a runaway expansion), tell it when they refuse to nest deeper, and report what
// the substitution of each replayed element's attributes did.
class IReplayGuard
{
public:
  virtual bool IsReplayStopped() const = 0;
  virtual void OnReplayTooDeep() = 0;
  // Before the element is replayed; false when the substitution broke a bound (the guard has
  // logged it).
  virtual bool OnReplaySubstituted(const char* element, const SSubstitution& substitution) = 0;
  virtual ~IReplayGuard() = default;
};

} // namespace Zentu::SkinEngine
