#pragma once

// Recorded element trees (templates, REPEAT bodies, collection content) and their replays.

namespace Zentu::Containers {
class IConstNamedAttributes;
}

namespace Zentu::SkinEngine {

class IParserElementHandler;

// A replay suspended at the template's inner-content element. Owned by whoever instantiated it.
class IParsedTemplateInstance
{
public:
  // Replays what follows the suspension point; true when the replay is complete.
  virtual bool Continue() = 0;
  virtual ~IParsedTemplateInstance() = default;
};

class IParsedTemplate
{
public:
  // Replays the recorded children through handler, with the use's attributes set over the
  // template's defaults as the scope of $name$ references. Null when the replay completed;
  // otherwise the suspended instance (the caller owns it and calls Continue later). The
  // template and the handler must outlive the instance.
  virtual IParsedTemplateInstance* Instantiate(const Containers::IConstNamedAttributes& useAttributes,
                                               IParserElementHandler& handler) = 0;
  // Replays of this template that are running right now (nested uses).
  virtual int GetInstantiationCount() const = 0;
  virtual ~IParsedTemplate() = default;
};

class IParsedTemplatesMap
{
public:
  // Null when absent; the map keeps the template.
  virtual IParsedTemplate* FindTemplate(const char* id) = 0;
  // Removes the template from the map; the caller owns it. Null when absent.
  virtual IParsedTemplate* DetachTemplate(const char* id) = 0;
  virtual ~IParsedTemplatesMap() = default;
};

} // namespace Zentu::SkinEngine
