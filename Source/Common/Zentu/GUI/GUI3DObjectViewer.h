#pragma once
// The 3D view of a skin: the camera widget drawing a tree of 3D objects instead of the test
// scene, and repainting whenever the tree changes.

#include "Zentu/GUI/3DObject.h"
#include "Zentu/GUI/OpenGLWidget.h"

#include <memory>

namespace Zentu {
namespace GUI {
namespace OpenGL {

class CGUI3DObjectViewer : public COpenGLWidget
{
public:
  // Takes ownership of the root.
  explicit CGUI3DObjectViewer(I3DObject* root);
  ~CGUI3DObjectViewer() override;

  void DrawScene() override;
  I3DObject& GetRoot() { return *m_root; }

private:
  void Repaint() { InvalidateAll(); }

  std::unique_ptr<I3DObject> m_root;
  Core::TCommand<CGUI3DObjectViewer> m_repaint;
};

} // namespace OpenGL
} // namespace GUI
} // namespace Zentu
