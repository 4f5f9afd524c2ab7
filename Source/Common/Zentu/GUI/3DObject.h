#pragma once
// Objects of a 3D view: a tree of owned objects, each drawn at its position with its children.
// A change anywhere in the tree reaches the root's change event through every visible
// ancestor; a hidden object neither draws nor passes its children's changes upward.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"

#include <memory>
#include <vector>

namespace Zentu {
namespace GUI {
namespace OpenGL {

class I3DObject
{
public:
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetScale(float scale) = 0;
  virtual float GetScale() const = 0;
  virtual void SetPosition(float x, float y, float z) = 0;
  // With the caller's GL context current.
  virtual void Draw() = 0;
  // Takes ownership.
  virtual void AddChild(I3DObject* child) = 0;
  virtual Core::IEventProvider& GetChangeEvent() = 0;
  virtual ~I3DObject() = default;
};

class C3DObjectBase : public virtual I3DObject
{
public:
  C3DObjectBase();
  ~C3DObjectBase() override;

  C3DObjectBase(C3DObjectBase const&) = delete;
  C3DObjectBase& operator=(C3DObjectBase const&) = delete;

  void SetVisible(bool visible) override;
  bool IsVisible() const override { return m_visible; }
  void SetScale(float scale) override;
  float GetScale() const override { return m_scale; }
  void SetPosition(float x, float y, float z) override;
  void Draw() override;
  void AddChild(I3DObject* child) override;
  Core::IEventProvider& GetChangeEvent() override { return m_changeEvent; }

  // The object's own geometry, in its own coordinates.
  virtual void DrawSelf() = 0;

protected:
  // Redraws through the tree when this object is visible.
  void NotifyChange();
  Core::ICommand& GetForwardingCommand() { return m_forward; }

private:
  Core::TCommand<C3DObjectBase> m_forward;
  float m_scale = 1.0f;
  bool m_visible = true;
  float m_x = 0.0f;
  float m_y = 0.0f;
  float m_z = 0.0f;
  Core::CEventProvider m_changeEvent;
  std::vector<std::unique_ptr<I3DObject>> m_children;
};

// Only groups its children.
class C3DCompositeObject : public C3DObjectBase
{
public:
  void DrawSelf() override {}
};

} // namespace OpenGL
} // namespace GUI
} // namespace Zentu
