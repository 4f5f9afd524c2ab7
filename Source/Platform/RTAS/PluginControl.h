#pragma once

// Host controls: what the host shows, automates and records for a process.

#include "Platform/RTAS/RTASTypes.h"

#include <atomic>
#include <cstdint>
#include <string>

class CPluginControl
{
public:
  CPluginControl() = default;
  CPluginControl(const CPluginControl&) = delete;
  CPluginControl& operator=(const CPluginControl&) = delete;

  // The host's questions, in the order of the library's table.
  virtual std::int32_t GetControlIndex() const { return m_index; }
  virtual std::int32_t GetDefaultValue() const { return 0; }
  virtual void SetDisplayPrecision(std::int32_t) {}
  virtual std::int32_t GetNumSteps() const { return -1; }
  virtual std::int32_t TextToValue(const char* text) const;
  virtual bool IsValueAccepted(std::int32_t) const { return true; }
  // Copies the name into buffer: whole when it is shorter than length, else its first length-1
  // bytes and a NUL.
  virtual void GetNameOfLength(char* buffer, std::int32_t length) const;
  virtual std::int32_t GetOrientation() const { return 0; }
  virtual std::int32_t GetGroupingHint() const { return 0; }
  virtual bool IsContinuous() const { return true; }
  virtual void GetValueText(char* buffer, std::int32_t length, std::int32_t value) const;
  virtual bool IsAutomatable() const { return true; }
  virtual ~CPluginControl() = default;

  // The current value; the process's set-control-value operation and the host write it.
  // Written on the audio thread (MIDI input, output values) as well as the host's threads.
  std::int32_t GetValue() const { return m_value.load(std::memory_order_relaxed); }
  void SetValue(std::int32_t value) { m_value.store(value, std::memory_order_relaxed); }
  bool IsTouched() const { return m_touched.load(std::memory_order_relaxed); }
  void SetTouched(bool touched) { m_touched.store(touched, std::memory_order_relaxed); }

  // Given by the process when the control is added.
  void SetControlIndex(std::int32_t index) { m_index = index; }

  // Copies text like GetNameOfLength; a null buffer or a length below 1 does nothing.
  static void CopyText(const char* text, char* buffer, std::int32_t length);

private:
  std::int32_t m_index = 0;
  std::atomic<std::int32_t> m_value{0};
  std::atomic<bool> m_touched{false};
};

// A two-state control. Values above 0 mean on: the lowest value is off, the highest on.
class CPluginControl_OnOff : public CPluginControl
{
public:
  static constexpr std::int32_t kOff = INT32_MIN;
  static constexpr std::int32_t kOn = INT32_MAX;

  // names: "\n"-joined forms in decreasing lengths; stateTexts: "on\noff" or null for the
  // library's "On" and "Off".
  CPluginControl_OnOff(OSType code, const char* names, bool defaultOn, std::int32_t flags,
                       const char* stateTexts = nullptr);

  OSType GetCode() const { return m_code; }
  std::int32_t GetFlags() const { return m_flags; }

  std::int32_t GetDefaultValue() const override { return m_defaultOn ? kOn : kOff; }
  std::int32_t GetNumSteps() const override { return 2; }
  std::int32_t TextToValue(const char* text) const override;
  void GetNameOfLength(char* buffer, std::int32_t length) const override;
  bool IsContinuous() const override { return false; }
  void GetValueText(char* buffer, std::int32_t length, std::int32_t value) const override;

private:
  OSType m_code;
  std::string m_names;
  bool m_defaultOn;
  std::int32_t m_flags;
  std::string m_onText;
  std::string m_offText;
};
