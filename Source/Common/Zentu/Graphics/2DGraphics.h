#pragma once
// Something drawable: the picture that an action may carry for the widgets that show it.
// The graphics layer adds the drawing, size and invalidation faces; holders that only keep a
// picture and delete it need no more than the virtual destructor.

namespace Zentu {
namespace Graphics {

class I2DGraphics
{
public:
    virtual ~I2DGraphics() = default;
};

} // namespace Graphics
} // namespace Zentu
