#pragma once

// Effect types: what the host may insert, with its names, capabilities and channel layout.

#include "Platform/RTAS/RTASTypes.h"
#include "Platform/RTAS/StemFormat.h"

#include <string>
#include <vector>

class CEffectType
{
public:
  CEffectType() = default;
  CEffectType(const CEffectType&) = delete;
  CEffectType& operator=(const CEffectType&) = delete;
  virtual ~CEffectType() = default;

  // Names in decreasing lengths, joined by "\n".
  void DefineTypeNames(const char* names);
  void SetCategory(std::int32_t category) { m_category = category; }
  // Kept in the order added.
  void AddCapability(std::int32_t capability) { m_capabilities.push_back(capability); }
  void DefineStemFormats(std::int32_t inputFormat, std::int32_t outputFormat);
  void SetInputChannelCount(int count) { m_inputChannels = count; }
  void SetOutputChannelCount(int count) { m_outputChannels = count; }
  void SetInstanceCallback(ProcessCreator callback) { m_instanceCallback = callback; }

  const std::string& GetTypeNames() const { return m_names; }
  std::int32_t GetCategory() const { return m_category; }
  const std::vector<std::int32_t>& GetCapabilities() const { return m_capabilities; }
  std::int32_t GetInputStemFormat() const { return m_inputFormat; }
  std::int32_t GetOutputStemFormat() const { return m_outputFormat; }
  // 0 while no count was given.
  int GetInputChannelCount() const { return m_inputChannels; }
  int GetOutputChannelCount() const { return m_outputChannels; }
  ProcessCreator GetInstanceCallback() const { return m_instanceCallback; }

  // The host's request for a new instance: null without a callback or when the callback fails;
  // failure then says why ("" when the callback returned null without a reason).
  CProcess* CreateProcess(std::string& failure) const;
  CProcess* CreateProcess() const;

private:
  std::string m_names;
  std::int32_t m_category = 0;
  std::vector<std::int32_t> m_capabilities;
  std::int32_t m_inputFormat = kStemFormat_None;
  std::int32_t m_outputFormat = kStemFormat_None;
  int m_inputChannels = 0;
  int m_outputChannels = 0;
  ProcessCreator m_instanceCallback = nullptr;
};

// An effect type running natively on the host's processor.
class CEffectTypeRTAS : public CEffectType
{
public:
  CEffectTypeRTAS(std::int32_t typeNumber, OSType plugInId);

  std::int32_t GetTypeNumber() const { return m_typeNumber; }
  OSType GetPlugInId() const { return m_plugInId; }

private:
  std::int32_t m_typeNumber;
  OSType m_plugInId;
};
