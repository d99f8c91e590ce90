#include "lookups/AnchorPoints.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "font/ContourList.h"
#include "font/Font.h"
#include "font/Glyph.h"
#include "font/GlyphComponent.h"
#include "font/OutlineSegment.h"
#include "sfnt/Tag.h"
#include "util/CountedPointer.h"

using OpenType::ComponentOffset;
using OpenType::CompositeGlyph;
using OpenType::ContourList;
using OpenType::Glyph;
using OpenType::GlyphComponent;
using OpenType::GlyphId;
using OpenType::GlyphPoint;
using OpenType::PointMatchComponent;
using OpenType::SimpleGlyph;

namespace {

const char *const anchorGlyphName = "anchor_generated_by_Ligrex";

// Tables written back as they were read that hold data for every point or
// every glyph: a point or a glyph added would leave them wrong.
struct UnrebuiltTable {
  OpenType::Tag tag;
  const char *holdsDataPer;
};
constexpr UnrebuiltTable unrebuiltTables[] = {
    {"gvar", "point"}, {"HVAR", "glyph"}, {"VVAR", "glyph"}, {"vmtx", "glyph"},
    {"VORG", "glyph"}, {"hdmx", "glyph"}, {"LTSH", "glyph"}};

// The number of the outline's first point at (x, y), on-curve or not.
std::optional<std::uint16_t> findPoint(const ContourList &outline, std::int16_t x, std::int16_t y) {
  std::span<const GlyphPoint> points = outline.points();
  for (std::size_t i = 0; i < points.size(); ++i)
    if (points[i].x == x && points[i].y == y) return std::uint16_t(i);
  return std::nullopt;
}

bool hasInstructions(const Glyph &glyph) {
  const util::CountedPointer<OpenType::Block> &program = glyph.instructions();
  return program && program->size() > 0;
}

// The new number of a point, given the old numbers of the points that each
// get a point put in before them: every one not after it moves it up by one.
std::uint32_t renumbered(std::uint32_t point, const std::vector<std::uint32_t> &insertedBefore) {
  return point + std::uint32_t(std::count_if(insertedBefore.begin(), insertedBefore.end(),
                                             [point](std::uint32_t at) { return at <= point; }));
}

// What adding one point to a glyph does to that glyph, or to a composite
// that holds it at any depth.
struct GlyphChange {
  GlyphId id = 0;
  util::CountedPointer<Glyph> glyph;
  // Of the outline before the change.
  std::size_t pointCount = 0;
  std::size_t contourCount = 0;
  std::optional<std::int16_t> xMin;  // none for an outline without points
  // The points that come in: before the point of each number (as numbered
  // before), and where they lie in the glyph.
  std::vector<std::uint32_t> insertedBefore;
  std::vector<GlyphPoint> placed;
  // Components placed by point numbers that change, by index, with their new
  // numbers.
  std::vector<std::pair<std::size_t, util::CountedPointer<GlyphComponent>>> renumberedComponents;

  void takeOutline(const ContourList &outline) {
    pointCount = outline.pointCount();
    contourCount = outline.contourCount();
    if (!outline.empty()) xMin = OpenType::outlineBoundingBox(outline).xMin;
  }
  // The left edge of the box with the points added: the point of a contour of
  // its own lies within the box.
  std::int16_t newXMin() const {
    std::int16_t edge = xMin.value_or(placed.front().x);
    for (const GlyphPoint &point : placed) edge = std::min(edge, point.x);
    return edge;
  }
};

class AnchorPointResolver {
 public:
  AnchorPointResolver(LookupCompilation &compilation, OpenType::Font &font,
                      Preprocessor &preprocessor)
      : compilation_(compilation), font_(font), preprocessor_(preprocessor) {
    for (const UnrebuiltTable &table : unrebuiltTables)
      if (font.getTable(table.tag, false)) {
        unrebuiltTable_ = &table;
        break;
      }
  }

  void resolve(PendingAnchorPoint &anchor) {
    util::CountedPointer<Glyph> glyph = font_.glyph(anchor.glyph);
    ContourList outline = glyph->points();
    std::optional<std::uint16_t> number = findPoint(outline, anchor.x, anchor.y);
    if (!number) number = addPoint(anchor, glyph, outline);
    if (number) anchor.pointField.writeUInt16(*number);
  }

 private:
  std::ostream &refuse(const PendingAnchorPoint &anchor, const Glyph &glyph) {
    return preprocessor_.report(anchor.position)
           << "Anchor point (" << anchor.x << ", " << anchor.y << ") can't be added to glyph \""
           << glyph.name() << "\": ";
  }
  std::ostream &warn(const PendingAnchorPoint &anchor, const Glyph &glyph) {
    return preprocessor_.report(anchor.position, true)
           << "Anchor point (" << anchor.x << ", " << anchor.y << ") added to glyph \""
           << glyph.name() << "\" ";
  }

  // Adds a point at the anchor to the glyph, whose outline is given, and
  // returns its number; reports why not and changes nothing when it cannot.
  std::optional<std::uint16_t> addPoint(const PendingAnchorPoint &anchor,
                                        const util::CountedPointer<Glyph> &glyph,
                                        const ContourList &outline) {
    if (unrebuiltTable_) {
      if (!unrebuiltTableReported_)
        refuse(anchor, *glyph) << "the font's \"" << unrebuiltTable_->tag.text()
                               << "\" table holds data per " << unrebuiltTable_->holdsDataPer
                               << " that is not rebuilt." << std::endl;
      unrebuiltTableReported_ = true;
      return std::nullopt;
    }
    util::CountedPointer<SimpleGlyph> simple = glyph.dynamicCast<SimpleGlyph>();
    util::CountedPointer<CompositeGlyph> composite = glyph.dynamicCast<CompositeGlyph>();
    if (!simple && !composite) {
      refuse(anchor, *glyph) << "the glyph has no outline." << std::endl;
      return std::nullopt;
    }

    std::vector<GlyphChange> changes = planChanges(anchor, glyph, outline);
    if (!fitsTheFont(anchor, *glyph, changes)) return std::nullopt;
    if (composite) {
      std::optional<GlyphId> anchorGlyph = findOrAddAnchorGlyph();
      if (!anchorGlyph) {
        refuse(anchor, *glyph) << "the font has no room for another glyph, \"" << anchorGlyphName
                               << "\"." << std::endl;
        return std::nullopt;
      }
      composite->addComponent(util::makeCounted<OpenType::OffsetComponent>(
          &font_, *anchorGlyph, 0, OpenType::ComponentTransform(), anchor.x, anchor.y));
    } else {
      ContourList contours = outline;
      contours.addContour(std::vector<GlyphPoint>{{anchor.x, anchor.y, true}});
      simple->setContours(std::move(contours));
    }
    for (GlyphChange &change : changes)
      for (auto &[index, component] : change.renumberedComponents)
        change.glyph.dynamicCast<CompositeGlyph>()->replaceComponent(index, std::move(component));
    warnAboutNumbers(anchor, *glyph, changes);
    return std::uint16_t(outline.pointCount());
  }

  // Whether every glyph changed keeps its counts and its left side bearing
  // in range; reports the first that does not.
  bool fitsTheFont(const PendingAnchorPoint &anchor, const Glyph &glyph,
                   const std::vector<GlyphChange> &changes) {
    for (const GlyphChange &change : changes)
      if (!hasRoom(change, &change == &changes.front())) {
        refuse(anchor, glyph) << "glyph \"" << change.glyph->name()
                              << "\" would have more points, contours or components than a "
                                 "glyph can hold."
                              << std::endl;
        return false;
      }
    // The font is written with every bearing moved by as much as the left
    // edge of its glyph's box, so that outlines stay where they are.
    for (const GlyphChange &change : changes) {
      std::optional<std::int16_t> readXMin = change.glyph->readXMin();
      if (!readXMin) continue;
      std::int32_t bearing =
          std::int32_t(change.glyph->metrics().leftSideBearing) + change.newXMin() - *readXMin;
      if (bearing < -32768 || bearing > 32767) {
        refuse(anchor, glyph) << "the left side bearing of glyph \"" << change.glyph->name()
                              << "\" would be " << bearing << ", out of range -32768 to 32767."
                              << std::endl;
        return false;
      }
    }
    return true;
  }

  // Names, once each, the glyphs whose instructions may refer to points
  // renumbered, and the composites whose components attached by point
  // numbers were renumbered.
  void warnAboutNumbers(const PendingAnchorPoint &anchor, const Glyph &glyph,
                        const std::vector<GlyphChange> &changes) {
    for (const GlyphChange &change : changes) {
      if (hasInstructions(*change.glyph) && warnedInstructions_.insert(change.id).second)
        warn(anchor, glyph) << "renumbers points that the TrueType instructions of glyph \""
                            << change.glyph->name() << "\" may refer to." << std::endl;
      if (!change.renumberedComponents.empty() && warnedAttachments_.insert(change.id).second)
        warn(anchor, glyph) << "renumbers points that composite glyph \"" << change.glyph->name()
                            << "\" attaches components to; their attachment points are "
                               "renumbered so that they keep their places."
                            << std::endl;
    }
  }

  // The change of the glyph that gets the point, then the changes of the
  // composites holding it, each after those of the composites it holds.
  std::vector<GlyphChange> planChanges(const PendingAnchorPoint &anchor,
                                       const util::CountedPointer<Glyph> &glyph,
                                       const ContourList &outline) {
    std::vector<GlyphChange> changes(1);
    GlyphChange &target = changes.front();
    target.id = anchor.glyph;
    target.glyph = glyph;
    target.takeOutline(outline);
    target.insertedBefore.push_back(std::uint32_t(outline.pointCount()));
    target.placed.push_back({anchor.x, anchor.y, true});
    std::map<GlyphId, std::size_t> changeOf{{anchor.glyph, 0}};

    for (GlyphId holderId : holdersOf(anchor.glyph)) {
      GlyphChange change;
      change.id = holderId;
      change.glyph = font_.glyph(holderId);
      // The outline as it is, built component by component as the composite
      // builds it, to see where each component lies.
      ContourList built;
      const OpenType::ComponentList &components = change.glyph->components();
      for (std::size_t i = 0; i < components.size(); ++i) {
        const util::CountedPointer<GlyphComponent> &component = components[i];
        std::uint32_t first = std::uint32_t(built.pointCount());
        ComponentOffset offset = component->placeOnto(built, 0);
        auto found = changeOf.find(component->glyphId());
        const GlyphChange *part = found == changeOf.end() ? nullptr : &changes[found->second];
        if (auto matched = component.dynamicCast<PointMatchComponent>()) {
          // The parent point is one of the components before this one.
          std::uint32_t parent = renumbered(matched->parentPoint(), change.insertedBefore);
          std::uint32_t child = part ? renumbered(matched->childPoint(), part->insertedBefore)
                                     : matched->childPoint();
          if (parent != matched->parentPoint() || child != matched->childPoint())
            change.renumberedComponents.emplace_back(
                i, util::makeCounted<PointMatchComponent>(
                       &font_, component->glyphId(), component->flags(), component->transform(),
                       std::uint16_t(parent), std::uint16_t(child)));
        }
        if (!part) continue;
        for (std::size_t j = 0; j < part->insertedBefore.size(); ++j) {
          change.insertedBefore.push_back(first + part->insertedBefore[j]);
          GlyphPoint point = component->transform().apply(part->placed[j]);
          point.x = std::int16_t(point.x + offset.dx);
          point.y = std::int16_t(point.y + offset.dy);
          change.placed.push_back(point);
        }
      }
      change.takeOutline(built);
      changeOf[holderId] = changes.size();
      changes.push_back(std::move(change));
    }
    return changes;
  }

  // Whether the glyph's counts stay within what its record and maxp can
  // hold; the glyph that gets the point has a contour or a component more.
  static bool hasRoom(const GlyphChange &change, bool getsThePoint) {
    std::size_t added = change.insertedBefore.size();
    bool composite = change.glyph->isComposite();
    if (change.pointCount + added > 0xFFFF) return false;
    if (change.contourCount + added > (composite ? 0xFFFFu : 0x7FFFu)) return false;
    return !(composite && getsThePoint && change.glyph->components().size() >= 0xFFFF);
  }

  // The composites that hold the glyph, at any depth, each after those it
  // holds.
  std::vector<GlyphId> holdersOf(GlyphId id) {
    if (!holdersIndexed_) indexHolders();
    std::vector<std::pair<std::uint16_t, GlyphId>> found;  // depth and id
    std::set<GlyphId> seen{id};
    std::vector<GlyphId> pending{id};
    while (!pending.empty()) {
      GlyphId held = pending.back();
      pending.pop_back();
      if (held >= holders_.size()) continue;
      for (GlyphId holder : holders_[held])
        if (seen.insert(holder).second) {
          pending.push_back(holder);
          found.emplace_back(font_.glyph(holder)->componentDepth(), holder);
        }
    }
    // A composite is deeper than every glyph it holds.
    std::sort(found.begin(), found.end());
    std::vector<GlyphId> holders;
    holders.reserve(found.size());
    for (const auto &[depth, holder] : found) holders.push_back(holder);
    return holders;
  }

  // Built once. The components appended for anchors are not entered: they
  // place the anchor glyph, which is simple and so has taken its own anchors
  // before any composite is changed.
  void indexHolders() {
    std::uint32_t count = font_.glyphCount();
    holders_.assign(count, {});
    for (std::uint32_t id = 0; id < count; ++id)
      for (const auto &component : font_.glyph(GlyphId(id))->components()) {
        if (component->glyphId() >= count) continue;
        std::vector<GlyphId> &holders = holders_[component->glyphId()];
        if (holders.empty() || holders.back() != id) holders.push_back(GlyphId(id));
      }
    holdersIndexed_ = true;
  }

  // The glyph of one point at the origin that composites place at their
  // anchors: the font's own when it has one by that name (written by an
  // earlier run), else one added once. None when the font has no room.
  std::optional<GlyphId> findOrAddAnchorGlyph() {
    if (compilation_.anchorGlyph) return compilation_.anchorGlyph;
    GlyphId found = font_.glyphId(anchorGlyphName, false);
    util::CountedPointer<Glyph> existing = font_.glyph(found);
    if (existing->name() == anchorGlyphName && existing.dynamicCast<SimpleGlyph>()) {
      ContourList points = existing->points();
      if (points.pointCount() == 1 && points.points()[0].x == 0 && points.points()[0].y == 0)
        return compilation_.anchorGlyph = found;
    }
    if (font_.glyphCount() >= 0xFFFF) return std::nullopt;
    auto glyph = util::makeCounted<SimpleGlyph>(
        &font_, anchorGlyphName, OpenType::HorizontalMetrics{0, 0},
        ContourList(std::vector<OpenType::Contour>{{{0, 0, true}}}));
    return compilation_.anchorGlyph = font_.addGlyph(glyph);
  }

  LookupCompilation &compilation_;
  OpenType::Font &font_;
  Preprocessor &preprocessor_;
  const UnrebuiltTable *unrebuiltTable_ = nullptr;
  bool unrebuiltTableReported_ = false;
  // Per glyph, the composites that have it as a component; built when the
  // first point is added.
  std::vector<std::vector<GlyphId>> holders_;
  bool holdersIndexed_ = false;
  // The glyphs warned about, so that each is named once.
  std::set<GlyphId> warnedInstructions_;
  std::set<GlyphId> warnedAttachments_;
};

}  // namespace

void resolveAnchorPoints(LookupCompilation &compilation, OpenType::Font &font,
                         Preprocessor &preprocessor) {
  std::vector<PendingAnchorPoint> &anchors = compilation.anchorPoints;
  if (anchors.empty()) return;
  // Points are added to glyphs before the composites holding them are
  // searched, so that those find the points there; by registration order
  // among glyphs of equal depth.
  std::vector<std::pair<std::uint16_t, std::size_t>> order;
  order.reserve(anchors.size());
  for (std::size_t i = 0; i < anchors.size(); ++i)
    order.emplace_back(font.glyph(anchors[i].glyph)->componentDepth(), i);
  std::sort(order.begin(), order.end());
  AnchorPointResolver resolver(compilation, font, preprocessor);
  for (const auto &[depth, index] : order) resolver.resolve(anchors[index]);
}
