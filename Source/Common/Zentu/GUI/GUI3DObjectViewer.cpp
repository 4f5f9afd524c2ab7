/*
 * Draws an object tree as the widget's scene and listens to the root's change event from
 * construction to destruction. A null root is replaced by an empty composite.
 */
#include "Zentu/GUI/GUI3DObjectViewer.h"

namespace Zentu {
namespace GUI {
namespace OpenGL {

CGUI3DObjectViewer::CGUI3DObjectViewer(I3DObject* root)
  : m_root(root != nullptr ? root : new C3DCompositeObject), m_repaint(this, &CGUI3DObjectViewer::Repaint)
{
  m_root->GetChangeEvent().AddListener(m_repaint);
}

CGUI3DObjectViewer::~CGUI3DObjectViewer()
{
  // Members are destroyed in reverse order, m_repaint before m_root, so the root must drop the
  // listener first.
  m_root->GetChangeEvent().RemoveListener(&m_repaint);
}

void CGUI3DObjectViewer::DrawScene()
{
  if (m_root->IsVisible())
    m_root->Draw();
}

} // namespace OpenGL
} // namespace GUI
} // namespace Zentu
