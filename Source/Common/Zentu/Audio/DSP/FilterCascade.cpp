/*
 * Sets up and resizes the cascade whose samples run through the inline Process. The constructor
 * and SetMaxOrder allocate the sections and so fix the capacity; SetOrder only chooses how many of
 * them run, without allocating. SetMaxOrder therefore comes first, with the largest order needed,
 * and SetOrder follows. The fresh sections are zeroed, so they output silence until their
 * coefficients are written or copied in.
 */
#include "Zentu/Audio/DSP/FilterCascade.h"

#include <algorithm>
#include <utility>

namespace Zentu {
namespace Audio {
namespace DSP {
namespace Algorithm {

namespace {

constexpr double kPi = 3.14159265358979323846;

double AngleStep(int order)
{
  return order > 0 ? kPi / order : std::numeric_limits<double>::infinity();
}

} // namespace

template <class T>
TFiltersCascade<T>::TFiltersCascade(int order)
{
  if (order < 0)
    order = 0;
  m_oddStage = (order % 2) != 0;
  // Order 5 gives two second-order sections plus the first-order one: 2 * 2 + 1 = 5.
  m_capacity = m_active = order / 2;
  if (m_capacity > 0)
    m_sections.reset(new CSection[static_cast<std::size_t>(m_capacity)]());
  m_angleStep = AngleStep(order);
}

template <class T>
TFiltersCascade<T>::~TFiltersCascade() = default;

template <class T>
void TFiltersCascade<T>::SetMaxOrder(int order)
{
  const int capacity = std::max(order, 0) / 2;
  // Built before anything changes, so a failed allocation leaves the cascade as it was.
  std::unique_ptr<CSection[]> fresh(capacity > 0 ? new CSection[static_cast<std::size_t>(capacity)]() : nullptr);
  m_sections = std::move(fresh);
  m_capacity = capacity;
  // Never run sections that no longer exist, should SetOrder not follow.
  m_active = std::min(m_active, m_capacity);
}

template <class T>
void TFiltersCascade<T>::SetOrder(int order)
{
  if (order < 0)
    order = 0;
  m_angleStep = AngleStep(order);
  const int active = std::min(m_capacity, order / 2);
  // Sections already running keep their state, so their signal continues across the change. Going
  // from 1 to 3 active clears sections 1 and 2; going down clears nothing.
  for (int k = m_active; k < active; ++k)
  {
    CSection& section = m_sections[k];
    section.x1 = section.x2 = section.y1 = section.y2 = 0.0;
  }
  m_active = active;
  const bool odd = (order % 2) != 0;
  if (odd != m_oddStage)
  {
    m_oddStage = odd;
    if (odd)
      m_first.x1 = m_first.y1 = 0.0;
  }
}

template <class T>
void TFiltersCascade<T>::CopyCoefficients(TFiltersCascade& destination, const TFiltersCascade& source)
{
  // The smaller count keeps the index inside the active part of both arrays.
  const int count = std::min(destination.m_active, source.m_active);
  for (int k = 0; k < count; ++k)
  {
    CSection& to = destination.m_sections[k];
    const CSection& from = source.m_sections[k];
    to.b0 = from.b0;
    to.b1 = from.b1;
    to.b2 = from.b2;
    to.a1 = from.a1;
    to.a2 = from.a2;
  }
  if (destination.m_oddStage)
  {
    destination.m_first.b0 = source.m_first.b0;
    destination.m_first.b1 = source.m_first.b1;
    destination.m_first.a1 = source.m_first.a1;
  }
}

// The member definitions live here, so another sample type needs its own instantiation line.
template class TFiltersCascade<float>;

} // namespace Algorithm
} // namespace DSP
} // namespace Audio
} // namespace Zentu
