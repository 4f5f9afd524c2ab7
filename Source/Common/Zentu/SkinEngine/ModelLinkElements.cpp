/*
 * Turns link elements into data-model links. A handler creates the link, gives it to the model
 * through AddLink, queues commands for its ends and then applies the attributes to the reference
 * it got back. One-to-one links and connections check their end attributes before creating
 * anything, whereas the multi-links create the link first and leave the ends to SetUpMultipleLink.
 * Failures are gathered in a bool with the new call written on the left of the &&, so one failed
 * step does not skip the next.
 */
#include "Zentu/SkinEngine/ModelLinkElements.h"

#include "Zentu/Core/CharString.h"
#include "Zentu/DataModel/Objects/CaptureCurveLink.h"
#include "Zentu/DataModel/Objects/CaptureParamConnection.h"
#include "Zentu/DataModel/Objects/CaptureParamLink.h"
#include "Zentu/DataModel/Objects/CaptureParamTimeLink.h"
#include "Zentu/DataModel/Objects/CaptureParamToStringLink.h"
#include "Zentu/DataModel/Objects/MultipleCaptureCurveLink.h"
#include "Zentu/DataModel/Objects/MultipleCaptureParamLink.h"
#include "Zentu/DataModel/Objects/MultipleCaptureStringLink.h"
#include "Zentu/DataModel/Objects/ParamMuxFunctions.h"
#include "Zentu/SkinEngine/FormulaBuilder.h"
#include "Zentu/SkinEngine/ModelFactory.h"
#include "Zentu/SkinEngine/ModelNames.h"
#include "Zentu/SkinEngine/MultipleLinkSetup.h"
#include "Zentu/SkinEngine/PublishedPropertyRegistration.h"
#include "Zentu/SkinEngine/SkinAttributeReaders.h"
#include "Zentu/SkinEngine/SkinModel.h"

#include <memory>
#include <string>

namespace Zentu::SkinEngine {

using namespace ModelNames;

namespace {

using Attributes = Containers::IConstNamedAttributes;
namespace Objects = DataModel::Objects;

// An attribute that is absent and one that is present but empty count as the same thing here.
bool IsMissing(const char* value)
{
  return value == nullptr || *value == '\0';
}

// The link is handed over before anything else can fail, so the model owns it whatever follows.
template <class Link>
Link& AddLink(CSkinModelFactory& factory, std::unique_ptr<Link> link)
{
  // The reference is taken before release() empties the unique_ptr; it stays usable because the
  // model now owns the object.
  Link& added = *link;
  factory.GetModel().AddPausable(link.release(), Owned::kByModel);
  return added;
}

template <class Object, class Capture>
void QueueEnd(CSkinModelFactory& factory, Object& object,
              typename TConnectCommand<Object, Capture>::Operation operation, const char* id)
{
  // The command holds the addresses of the lookup and of the object, so both must outlive the
  // queue. Nothing is looked up here, which lets an element name an object that is declared after
  // it.
  factory.GetObjectLinks().push_back(
      std::make_unique<TConnectCommand<Object, Capture>>(&factory.GetLookup(), &object, operation, id));
}

// A one-to-one link from kFrom (SetSource) to kTo (SetTarget).
template <class Link>
void QueueLinkEnds(CSkinModelFactory& factory, Link& link, const Attributes& attributes)
{
  // The end types come from the link class itself, so a new link class works here if it offers
  // SourceType, TargetType, SetSource and SetTarget.
  QueueEnd<Link, typename Link::SourceType>(factory, link, &Link::SetSource, attributes.GetValue(kFrom));
  QueueEnd<Link, typename Link::TargetType>(factory, link, &Link::SetTarget, attributes.GetValue(kTo));
}

bool PublishModeIfNamed(CSkinModelFactory& factory, const Attributes& attributes, Objects::CCaptureParamLink& link)
{
  // A link without an id has no name to publish its mode under, which counts as success and not as
  // an error.
  const char* id = attributes.GetValue(kId);
  return id == nullptr || PublishMode(factory.GetModel(), id, link);
}

bool PublishModeIfNamed(CSkinModelFactory& factory, const Attributes& attributes,
                        Objects::CCaptureParamConnection& connection)
{
  // Same rule as the overload for links: no id means nothing to publish.
  const char* id = attributes.GetValue(kId);
  return id == nullptr || PublishMode(factory.GetModel(), id, connection);
}

// The formula, when there is one, replaces the response curve.
bool ApplyParamLinkResponse(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes,
                            Objects::CCaptureParamLink& link)
{
  const char* formula = attributes.GetValue(kFormula);
  if (formula == nullptr)
  {
    // Without a formula the attribute is parsed even when it is absent, so ParseResponseCurve is
    // also given null.
    link.SetResponseCurve(ParseResponseCurve(attributes.GetValue(kResponseCurve)));
    return true;
  }
  // The variable name goes through the element description, which can supply a default, while the
  // formula is read directly so that its absence can be told apart.
  Math::IFunction* function = BuildFunctionFromFormula(formula, element.Text(attributes, kVariable));
  if (function == nullptr)
  {
    // The link is already in the model and its ends are queued, so a bad formula makes the element
    // fail but does not take the link away.
    factory.Log(Core::IMessageLog::kError, "Cannot create curve for link, invalid formula.");
    return false;
  }
  link.SetResponseFunction(function);
  return true;
}

// A one-to-one link carrying only the trigger condition and the enabled state.
template <class Link>
bool OnSimpleLink(CSkinModelFactory& factory, const Attributes& attributes, Link** created = nullptr)
{
  // Checked before AddLink, so an element with a missing end leaves neither a link in the model
  // nor commands in the queue.
  if (!ReadLinkEnds(attributes, factory.GetMessageLog()))
    return false;
  Link& link = AddLink(factory, std::make_unique<Link>());
  QueueLinkEnds(factory, link, attributes);
  link.SetTriggerOnModify(IsTriggerOnModify(attributes));
  // Set before the enabled state is exposed, so the caller receives the link even when that last
  // step fails and false is returned.
  if (created != nullptr)
    *created = &link;
  return factory.ExposeEnabledState(attributes, attributes.GetValue(kId), nullptr, link);
}

} // namespace

bool ReadConnectionEnds(const Attributes& attributes, Core::IMessageLog* log)
{
  const char* missing = nullptr;
  // id2 is tested first, which is why it is the one named when both are missing.
  if (IsMissing(attributes.GetValue(kId2)))
    missing = kId2;
  else if (IsMissing(attributes.GetValue(kId1)))
    missing = kId1;
  if (missing == nullptr)
    return true;
  // Without a log the result is the same; just the message is dropped.
  if (log != nullptr)
  {
    Core::CCharString message(attributes.GetValue(kId));
    message.Append(": invalid connection, missing ");
    message.Append(missing);
    message.Append(" attribute.");
    log->Log(Core::IMessageLog::kError, message.GetString(), 0);
  }
  return false;
}

bool OnParamLink(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes)
{
  if (!ReadLinkEnds(attributes, factory.GetMessageLog()))
    return false;
  auto& link = AddLink(factory, std::make_unique<Objects::CCaptureParamLink>());
  QueueLinkEnds(factory, link, attributes);
  link.SetTriggerOnModify(IsTriggerOnModify(attributes));
  link.SetDiffMode(IsAttributeEqual(attributes, kMode, kDiff));

  // A failed response does not end the function: the reverse and enabled states are still exposed
  // and the link is still normalized as asked.
  bool result = ApplyParamLinkResponse(factory, element, attributes, link);
  const char* id = attributes.GetValue(kId);
  result = factory.ExposeReverseState(attributes, id, nullptr, link) && result;
  result = factory.ExposeEnabledState(attributes, id, nullptr, link) && result;
  link.SetNormalized(IsAttributeEqual(attributes, kNormalized, kTrue));
  // The mode is published last, and just when the response and both exposed states succeeded.
  if (result)
    result = PublishModeIfNamed(factory, attributes, link);
  return result;
}

bool OnParamAnimatedLink(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  if (!ReadLinkEnds(attributes, factory.GetMessageLog()))
    return false;
  // The timer provider comes from the model, so the link runs on the same time source as the
  // animators and recorders of that model.
  auto& link =
      AddLink(factory, std::make_unique<Objects::CCaptureParamTimeLink>(factory.GetModel().GetTimerProvider()));
  QueueLinkEnds(factory, link, attributes);
  link.SetTriggerOnModify(IsTriggerOnModify(attributes));
  const char* id = attributes.GetValue(kId);
  bool result = factory.ExposeRefreshTime(attributes, id, link);
  int duration = 0;
  // ParseInt's result must equal the text length: "250" reads 3 of 3 characters and is used, while
  // "250ms" reads 3 of 5 and is ignored without an error.
  const char* text = attributes.GetValue(kDurationMs);
  // Only a whole base-10 integer counts; -1 keeps the link's own duration.
  if (text != nullptr && *text != '\0' && ParseInt(text, duration) == TextLength(text) && duration != -1)
    link.SetDuration(duration);
  result = factory.ExposeEnabledState(attributes, id, nullptr, link) && result;
  return result;
}

bool OnParamConnection(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  if (!ReadConnectionEnds(attributes, factory.GetMessageLog()))
    return false;
  auto& connection = AddLink(factory, std::make_unique<Objects::CCaptureParamConnection>());
  using Connection = Objects::CCaptureParamConnection;
  // Both ends are writable parameters of the same type, unlike a link, which has a source and a
  // target.
  QueueEnd<Connection, ICaptureParam>(factory, connection, &Connection::SetParamA, attributes.GetValue(kId1));
  QueueEnd<Connection, ICaptureParam>(factory, connection, &Connection::SetParamB, attributes.GetValue(kId2));
  connection.SetResponseCurve(ParseResponseCurve(attributes.GetValue(kResponseCurve)));
  connection.SetMode(IsAttributeEqual(attributes, kMode, kDiff));
  // The constraint is on unless the attribute says "false", the opposite default to the normalized
  // flag below, which needs "true".
  connection.SetConstraint(!IsAttributeEqual(attributes, kConstraint, kFalse));
  const char* id = attributes.GetValue(kId);
  bool result = factory.ExposeReverseState(attributes, id, nullptr, connection);
  result = factory.ExposeEnabledState(attributes, id, nullptr, connection) && result;
  connection.SetNormalized(IsAttributeEqual(attributes, kNormalized, kTrue));
  if (result)
    result = PublishModeIfNamed(factory, attributes, connection);
  return result;
}

bool OnParamToStringLink(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  // Stays null if OnSimpleLink stopped at the missing ends, which separates "no link" from "link
  // made but a later step failed".
  Objects::CCaptureParamToStringLink* link = nullptr;
  const bool result = OnSimpleLink(factory, attributes, &link);
  if (link == nullptr)
    return false;
  // The format is parsed first, so the converter is set up even when exposing the enabled state
  // failed.
  return factory.ParseValueFormat(attributes, link->GetConverter()) && result;
}

bool OnCurveLink(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  return OnSimpleLink<Objects::CCaptureCurveLink>(factory, attributes);
}

bool OnStringLink(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  return OnSimpleLink<Objects::CCaptureStringLink>(factory, attributes);
}

bool OnParamMultiLink(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes)
{
  // The link joins the model before its ends are examined, so it stays there even when
  // SetUpMultipleLink reports a failure.
  auto& link = AddLink(factory, std::make_unique<Objects::CMultipleCaptureParamLink>());
  bool result =
      SetUpMultipleLink(factory.GetModel(), factory.GetObjectLinks(), factory.GetMessageLog(), attributes, link);
  // A name that is not listed gives the default function too.
  Objects::ParamMuxFunction mux = Objects::ParamMux::Find(element.Text(attributes, kMuxFunction));
  // The fallback dereferences what Find returns, so the element description must list
  // mux_function, and its default text should name a known function.
  link.SetMuxFunction(mux != nullptr ? mux : Objects::ParamMux::Find(element.Find(kMuxFunction)->defaultText));
  link.SetNormalized(IsAttributeEqual(attributes, kNormalized, kTrue));
  result = factory.ExposeReverseState(attributes, attributes.GetValue(kId), nullptr, link) && result;
  // The trigger limits are touched just when their attributes are present; otherwise the link
  // keeps its own limits.
  if (const char* minimum = attributes.GetValue(kTriggerMin))
    link.SetTriggerMinimum(ParseFloatOr(minimum, 0.0f));
  if (const char* maximum = attributes.GetValue(kTriggerMax))
    link.SetTriggerMaximum(ParseFloatOr(maximum, 0.0f));
  return result;
}

bool OnCurveMultiLink(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  auto& link = AddLink(factory, std::make_unique<Objects::CMultipleCaptureCurveLink>());
  const bool result =
      SetUpMultipleLink(factory.GetModel(), factory.GetObjectLinks(), factory.GetMessageLog(), attributes, link);
  // The local pointer keeps ownership and deletes the operation on return, so SetOperation must
  // take what it needs during the call. A null operation leaves the link with the one it was built
  // with.
  const std::unique_ptr<Objects::ICurvesOperation> operation(
      Objects::CMultipleCaptureCurveLink::CreateOperation(attributes.GetValue(kMuxFunction)));
  if (operation != nullptr)
    link.SetOperation(*operation);
  return result;
}

bool OnStringMultiLink(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  auto& link = AddLink(factory, std::make_unique<Objects::CMultipleCaptureStringLink>());
  const bool result =
      SetUpMultipleLink(factory.GetModel(), factory.GetObjectLinks(), factory.GetMessageLog(), attributes, link);
  // An empty separator is a real value and is applied; an absent one leaves the link's own.
  // Setting is skipped when the text would not change.
  const char* separator = attributes.GetValue(kSeparator);
  if (separator != nullptr && std::string(separator) != link.GetSeparator())
    link.SetSeparator(separator);
  return result;
}

} // namespace Zentu::SkinEngine
