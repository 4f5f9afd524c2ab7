/*
 * Passes change notices up a tree of objects and draws it down from the root. A parent puts one
 * forwarding command on each child's change event, and drawing nests every visible child in its
 * parent's matrix.
 */
#include "Zentu/GUI/3DObject.h"

#include <GL/gl.h>

namespace Zentu {
namespace GUI {
namespace OpenGL {

C3DObjectBase::C3DObjectBase() : m_forward(this, &C3DObjectBase::NotifyChange) {}

C3DObjectBase::~C3DObjectBase()
{
  for (auto& child : m_children)
  {
    // Detached while the child still exists, since its event goes with it.
    child->GetChangeEvent().RemoveListener(&m_forward);
    child.reset();
  }
}

void C3DObjectBase::NotifyChange()
{
  if (m_visible)
    m_changeEvent.Notify();
}

void C3DObjectBase::SetVisible(bool visible)
{
  if (m_visible == visible)
    return;
  m_visible = visible;
  // Notified directly: NotifyChange would drop the notice of an object just hidden.
  m_changeEvent.Notify();
}

void C3DObjectBase::SetScale(float scale)
{
  if (m_scale == scale)
    return;
  m_scale = scale;
  NotifyChange();
}

void C3DObjectBase::SetPosition(float x, float y, float z)
{
  m_x = x;
  m_y = y;
  m_z = z;
  m_changeEvent.Notify();
}

void C3DObjectBase::Draw()
{
  glPushMatrix();
  glTranslatef(m_x, m_y, m_z);
  DrawSelf();
  // Still inside the pushed matrix, so a child at x = 1 under a parent at x = 2 lands at 3.
  for (auto const& child : m_children)
    if (child->IsVisible())
      child->Draw();
  glPopMatrix();
}

void C3DObjectBase::AddChild(I3DObject* child)
{
  if (child == nullptr)
    return;
  child->GetChangeEvent().AddListener(m_forward);
  m_children.emplace_back(child);
  m_changeEvent.Notify();
}

} // namespace OpenGL
} // namespace GUI
} // namespace Zentu
