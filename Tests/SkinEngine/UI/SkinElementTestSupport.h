#pragma once

// Host windows and message pumping for the skin UI tests, and a skin window in a visible host
// window for the element tests: loads a skin body under a SKIN
// root of 200 by 100 pixels after a MODEL with a parameter "gain" (0 to 10, default 2.5), a
// string "label" ("Hello") and a curve "ramp", and finds the widgets the skin made.

#include "Zentu/GUI/WidgetAdapter.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinUIData.h"

#include "Platform/Win32/User32.h"
#include "Platform/Win32/User32Input.h"
#include "SkinEngine/SkinTestFiles.h"
#include "Support/ImageFileBuilder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZentuTest {

// A BMP file of width x height pixels, all of one colour (0xRRGGBB).
inline std::string SolidBMP(int width, int height, uint32_t rgb)
{
  CDIBPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<std::size_t>(width * height), rgb);
  return BuildBMP(picture);
}

inline void PumpMessages()
{
  MSG message{};
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
  {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

// A visible top-level window to host a skin, at x, y on the screen; the caller destroys it.
inline HWND CreateTestHost(int x, int y, int width, int height)
{
  static const bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "SkinElementTestHost";
    RegisterClassA(&windowClass);
    return true;
  }();
  (void)registered;
  return CreateWindowExA(0, "SkinElementTestHost", "", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr,
                         nullptr, nullptr);
}

class CSkinElementTest : public ::testing::Test
{
protected:
  CSkinElementTest() : m_host(CreateTestHost(0, 0, 300, 200)) { Win32StandIn::TakeMessageBoxes(); }
  ~CSkinElementTest() override
  {
    m_window.Destroy();
    DestroyWindow(m_host);
    Win32StandIn::ResetInput();
  }

  // Empties the window; objects added to its model after this take part in the next Load.
  void Unload() { m_window.Destroy(); }
  // The text of the first message box shown, or "" when the load succeeded without one.
  std::string Load(const std::string& body)
  {
    Win32StandIn::TakeMessageBoxes();
    m_folder.Write("skin.xml", R"(<SKIN width="200" height="100" background_color="#000000" text_color="#FFFFFF">
      <MODEL>
        <PARAM id="gain" min="0" max="10" default="2.5"/>
        <STRING id="label" default="Hello"/>
        <FORMULA_CURVE id="ramp" formula="x" x_min="0" x_max="1" y_min="0" y_max="1"/>
      </MODEL>)" + body + "</SKIN>");
    const bool loaded = m_window.Load(*Zentu::GUI::WidgetFromHandle(m_host), m_folder.Join("skin.xml").c_str());
    UpdateWindow(m_host);
    PumpMessages();
    const auto boxes = Win32StandIn::TakeMessageBoxes();
    if (!boxes.empty())
      return boxes.front().text;
    return loaded ? "" : "load failed without a report";
  }
  std::string Reload(const std::string& body)
  {
    Unload();
    return Load(body);
  }

  Zentu::SkinEngine::CGUISkinData& SkinData()
  {
    return dynamic_cast<Zentu::SkinEngine::CGUISkinData&>(m_window.GetSkinUI());
  }
  // The first light, respectively native, widget of type T in the skin.
  template <class T>
  T* Find()
  {
    for (Zentu::GUI::ILightWidget* widget : SkinData().GetLightWidgets())
      if (auto* found = dynamic_cast<T*>(widget))
        return found;
    return nullptr;
  }
  template <class T>
  T* FindNative()
  {
    for (Zentu::GUI::IWidget* widget : SkinData().GetNativeWidgets())
      if (auto* found = dynamic_cast<T*>(widget))
        return found;
    return nullptr;
  }
  Zentu::SkinEngine::ISkinDynamicObjectsDictionary& Objects() { return m_window.GetSkinModel().GetObjects(); }
  Zentu::SkinEngine::ICaptureParam& Gain() { return *Zentu::SkinEngine::GetParam("gain", Objects()); }
  Zentu::SkinEngine::ICaptureString& Label() { return *Zentu::SkinEngine::GetString("label", Objects()); }

  CSkinFolder m_folder;
  HWND m_host = nullptr;
  Zentu::SkinEngine::CGUISkinWindow m_window;
};

} // namespace ZentuTest
