#include "assembly/AnchorPoints.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <unordered_map>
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
using OpenType::stepFits;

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

bool hasInstructions(const Glyph &glyph) {
  const util::CountedPointer<OpenType::Block> &program = glyph.instructions();
  return program && program->size() > 0;
}

std::uint32_t placeKey(std::int16_t x, std::int16_t y) {
  return std::uint32_t(std::uint16_t(x)) << 16 | std::uint16_t(y);
}

// Where the points added to a glyph come into a composite that holds it, at
// any depth: before the point of the given number (as numbered before this
// pass), moved by the components on the way, innermost first.
struct Placement {
  std::uint32_t insertedBefore = 0;
  std::vector<std::pair<OpenType::ComponentTransform, ComponentOffset>> steps;

  GlyphPoint place(GlyphPoint point) const {
    for (const auto &[transform, offset] : steps) {
      point = transform.apply(point);
      point.x = std::int16_t(point.x + offset.dx);
      point.y = std::int16_t(point.y + offset.dy);
    }
    return point;
  }
};

// The number of points put in before the point of the given number, given
// how many are put in before which numbers.
std::uint32_t shiftOf(std::uint32_t point,
                      const std::vector<std::pair<std::uint32_t, std::uint32_t>> &insertions) {
  std::uint32_t shift = 0;
  for (const auto &[before, count] : insertions)
    if (before <= point) shift += count;
  return shift;
}

// What adding points to a glyph does to that glyph (one placement, after
// its points) or to a composite that holds it at any depth (one placement
// for each time it holds the glyph).
struct GlyphChange {
  GlyphId id = 0;
  util::CountedPointer<Glyph> glyph;
  // Of the outline before this pass.
  std::size_t pointCount = 0;
  std::size_t contourCount = 0;
  std::optional<std::int16_t> xMin;  // none for an outline without points
  std::vector<Placement> placements;
  // Whether the points renumber those that components are attached by.
  bool renumbersAttachments = false;

  void takeOutline(const ContourList &outline) {
    pointCount = outline.pointCount();
    contourCount = outline.contourCount();
    if (!outline.empty()) xMin = OpenType::outlineBoundingBox(outline).xMin;
  }
};

// What the points accepted in this pass add to a glyph.
struct Growth {
  std::size_t points = 0;
  std::optional<std::int16_t> xMin;  // of the added points
};

// A glyph whose anchors are resolved in this pass: the first point at each
// place, and the points accepted for it.
struct Target {
  GlyphChange change;
  std::unordered_map<std::uint32_t, std::uint16_t> numberAt;
  // The glyph's last point, from which the step to an added one is written;
  // none for a composite, whose points are placed by components.
  std::optional<GlyphPoint> lastPoint;
  // The composites holding the glyph, once the first point is to be added.
  std::vector<GlyphChange> holders;
  bool holdersPlanned = false;
  std::vector<GlyphPoint> added;
};

// Resolves anchors one depth of glyphs at a time: the anchors of one depth
// are checked against the glyphs and the points they accept so far, and the
// points go into the glyphs when the depth is done, before any deeper glyph,
// which may hold them, is searched. So every anchor costs time in proportion
// to the composites holding its glyph, not to the points of the glyph.
class AnchorPointResolver {
 public:
  AnchorPointResolver(LookupCompilation &compilation, OpenType::Font &font,
                      Diagnostics &diagnostics)
      : compilation_(compilation), font_(font), diagnostics_(diagnostics) {
    for (const UnrebuiltTable &table : unrebuiltTables)
      if (font.getTable(table.tag, false)) {
        unrebuiltTable_ = &table;
        break;
      }
  }

  void resolve(PendingAnchorPoint &anchor) {
    Target &target = targetOf(anchor.glyph);
    auto found = target.numberAt.find(placeKey(anchor.x, anchor.y));
    std::optional<std::uint16_t> number;
    if (found != target.numberAt.end())
      number = found->second;
    else
      number = addPoint(anchor, target);
    if (number) anchor.pointField.writeUInt16(*number);
  }

  // Puts the points accepted in this pass into their glyphs, and renumbers
  // the points that components are attached by in the composites holding
  // them, so that those stay in place.
  void finishPass() {
    std::unordered_map<GlyphId, std::vector<std::pair<std::uint32_t, std::uint32_t>>> insertions;
    for (Target &target : targets_) {
      if (target.added.empty()) continue;
      const util::CountedPointer<Glyph> &glyph = target.change.glyph;
      if (auto simple = glyph.dynamicCast<SimpleGlyph>()) {
        ContourList contours = simple->points();
        contours.reserve(contours.pointCount() + target.added.size(),
                         contours.contourCount() + target.added.size());
        for (const GlyphPoint &point : target.added) contours.addContour(std::span(&point, 1));
        simple->setContours(std::move(contours));
      } else {
        auto composite = glyph.dynamicCast<CompositeGlyph>();
        for (const GlyphPoint &point : target.added)
          composite->addComponent(util::makeCounted<OpenType::OffsetComponent>(
              &font_, *compilation_.anchorGlyph, 0, OpenType::ComponentTransform(), point.x, point.y));
      }
      auto count = std::uint32_t(target.added.size());
      insertions[target.change.id].emplace_back(target.change.placements[0].insertedBefore, count);
      for (const GlyphChange &holder : target.holders)
        for (const Placement &placement : holder.placements)
          insertions[holder.id].emplace_back(placement.insertedBefore, count);
    }
    static const std::vector<std::pair<std::uint32_t, std::uint32_t>> none;
    for (const auto &[id, inserted] : insertions) {
      util::CountedPointer<Glyph> glyph = font_.glyph(id);
      auto composite = glyph.dynamicCast<CompositeGlyph>();
      if (!composite) continue;
      const OpenType::ComponentList &components = composite->components();
      for (std::size_t i = 0; i < components.size(); ++i) {
        auto matched = components[i].dynamicCast<PointMatchComponent>();
        if (!matched) continue;
        auto part = insertions.find(matched->glyphId());
        std::uint32_t parent = matched->parentPoint() + shiftOf(matched->parentPoint(), inserted);
        std::uint32_t child =
            matched->childPoint() +
            shiftOf(matched->childPoint(), part == insertions.end() ? none : part->second);
        if (parent != matched->parentPoint() || child != matched->childPoint())
          composite->replaceComponent(
              i, util::makeCounted<PointMatchComponent>(
                     &font_, matched->glyphId(), matched->flags(), matched->transform(),
                     std::uint16_t(parent), std::uint16_t(child)));
      }
    }
    targets_.clear();
    targetIndex_.clear();
    growth_.clear();
  }

 private:
  std::ostream &refuse(const PendingAnchorPoint &anchor, const Glyph &glyph) {
    return diagnostics_.report(anchor.position)
           << "Anchor point (" << anchor.x << ", " << anchor.y << ") can't be added to glyph \""
           << glyph.name() << "\": ";
  }
  std::ostream &warn(const PendingAnchorPoint &anchor, const Glyph &glyph) {
    return diagnostics_.report(anchor.position, true)
           << "Anchor point (" << anchor.x << ", " << anchor.y << ") added to glyph \""
           << glyph.name() << "\" ";
  }

  Target &targetOf(GlyphId id) {
    auto [found, isNew] = targetIndex_.try_emplace(id, targets_.size());
    if (!isNew) return targets_[found->second];
    Target &target = targets_.emplace_back();
    target.change.id = id;
    target.change.glyph = font_.glyph(id);
    ContourList outline = target.change.glyph->points();
    target.change.takeOutline(outline);
    target.change.placements.push_back({std::uint32_t(outline.pointCount()), {}});
    std::span<const GlyphPoint> points = outline.points();
    target.numberAt.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
      target.numberAt.try_emplace(placeKey(points[i].x, points[i].y), std::uint16_t(i));
    if (target.change.glyph.dynamicCast<SimpleGlyph>())
      target.lastPoint = points.empty() ? GlyphPoint{0, 0, true} : points.back();
    return target;
  }

  // Accepts a point at the anchor for the glyph and returns its number;
  // reports why not and accepts nothing when it cannot.
  std::optional<std::uint16_t> addPoint(const PendingAnchorPoint &anchor, Target &target) {
    const Glyph &glyph = *target.change.glyph;
    if (unrebuiltTable_) {
      if (!unrebuiltTableReported_)
        refuse(anchor, glyph) << "the font's \"" << unrebuiltTable_->tag.text()
                              << "\" table holds data per " << unrebuiltTable_->holdsDataPer
                              << " that is not rebuilt." << std::endl;
      unrebuiltTableReported_ = true;
      return std::nullopt;
    }
    bool composite = glyph.isComposite();
    if (!composite && !target.lastPoint) {
      refuse(anchor, glyph) << "the glyph has no outline." << std::endl;
      return std::nullopt;
    }
    GlyphPoint point{anchor.x, anchor.y, true};
    auto number = std::uint32_t(target.change.pointCount + target.added.size());
    if (target.lastPoint && !stepFits(*target.lastPoint, point)) {
      refuse(anchor, glyph) << "the step from point " << number - 1 << " (" << target.lastPoint->x
                            << ", " << target.lastPoint->y << ") to the new point " << number << " ("
                            << point.x << ", " << point.y << ") does not fit in 16 bits." << std::endl;
      return std::nullopt;
    }
    if (!target.holdersPlanned) {
      target.holders = planHolders(target.change);
      target.holdersPlanned = true;
    }
    if (!fitsTheFont(anchor, target, point)) return std::nullopt;
    if (composite && !findOrAddAnchorGlyph()) {
      refuse(anchor, glyph) << "the font has no room for another glyph, \"" << anchorGlyphName
                            << "\"." << std::endl;
      return std::nullopt;
    }
    target.added.push_back(point);
    target.numberAt.emplace(placeKey(point.x, point.y), std::uint16_t(number));
    if (target.lastPoint) target.lastPoint = point;
    grow(target.change, point);
    for (const GlyphChange &holder : target.holders) grow(holder, point);
    warnAboutNumbers(anchor, target);
    return std::uint16_t(number);
  }

  void grow(const GlyphChange &change, GlyphPoint point) {
    Growth &growth = growth_[change.id];
    growth.points += change.placements.size();
    for (const Placement &placement : change.placements) {
      std::int16_t x = placement.place(point).x;
      growth.xMin = std::min(growth.xMin.value_or(x), x);
    }
  }

  // Whether every glyph changed keeps its counts and its left side bearing
  // in range with one point more at the anchor; reports the first that does
  // not.
  bool fitsTheFont(const PendingAnchorPoint &anchor, const Target &target, GlyphPoint point) {
    auto changes = [&](auto &&check) {
      if (!check(target.change, true)) return false;
      for (const GlyphChange &holder : target.holders)
        if (!check(holder, false)) return false;
      return true;
    };
    bool roomy = changes([&](const GlyphChange &change, bool getsThePoint) {
      if (hasRoom(change, getsThePoint)) return true;
      refuse(anchor, *target.change.glyph)
          << "glyph \"" << change.glyph->name()
          << "\" would have more points, contours or components than a glyph can hold." << std::endl;
      return false;
    });
    if (!roomy) return false;
    // The font is written with every bearing moved by as much as the left
    // edge of its glyph's box, so that outlines stay where they are.
    return changes([&](const GlyphChange &change, bool) {
      std::optional<std::int16_t> readXMin = change.glyph->readXMin();
      if (!readXMin) return true;
      std::optional<std::int16_t> edge = change.xMin;
      auto growth = growth_.find(change.id);
      if (growth != growth_.end() && growth->second.xMin)
        edge = std::min(edge.value_or(*growth->second.xMin), *growth->second.xMin);
      for (const Placement &placement : change.placements) {
        std::int16_t x = placement.place(point).x;
        edge = std::min(edge.value_or(x), x);
      }
      std::int32_t bearing = std::int32_t(change.glyph->metrics().leftSideBearing) + *edge - *readXMin;
      if (bearing >= -32768 && bearing <= 32767) return true;
      refuse(anchor, *target.change.glyph)
          << "the left side bearing of glyph \"" << change.glyph->name() << "\" would be " << bearing
          << ", out of range -32768 to 32767." << std::endl;
      return false;
    });
  }

  // Whether the glyph's counts stay within what its record and maxp can
  // hold with one point more; the glyph that gets the point has a contour
  // or a component more.
  bool hasRoom(const GlyphChange &change, bool getsThePoint) {
    auto growth = growth_.find(change.id);
    std::size_t grown = growth == growth_.end() ? 0 : growth->second.points;
    std::size_t added = grown + change.placements.size();
    bool composite = change.glyph->isComposite();
    if (change.pointCount + added > 0xFFFF) return false;
    if (change.contourCount + added > (composite ? 0xFFFFu : 0x7FFFu)) return false;
    return !(composite && getsThePoint && change.glyph->components().size() + grown >= 0xFFFF);
  }

  // Names, once each, the glyphs whose instructions may refer to points
  // renumbered, and the composites whose components attached by point
  // numbers are renumbered.
  void warnAboutNumbers(const PendingAnchorPoint &anchor, const Target &target) {
    const Glyph &glyph = *target.change.glyph;
    auto warnAbout = [&](const GlyphChange &change) {
      if (hasInstructions(*change.glyph) && warnedInstructions_.insert(change.id).second)
        warn(anchor, glyph) << "renumbers points that the TrueType instructions of glyph \""
                            << change.glyph->name() << "\" may refer to." << std::endl;
      if (change.renumbersAttachments && warnedAttachments_.insert(change.id).second)
        warn(anchor, glyph) << "renumbers points that composite glyph \"" << change.glyph->name()
                            << "\" attaches components to; their attachment points are "
                               "renumbered so that they keep their places."
                            << std::endl;
    };
    warnAbout(target.change);
    for (const GlyphChange &holder : target.holders) warnAbout(holder);
  }

  // The changes of the composites holding the glyph, each after those of
  // the composites it holds.
  std::vector<GlyphChange> planHolders(const GlyphChange &target) {
    std::vector<GlyphChange> holders;
    std::unordered_map<GlyphId, std::size_t> holderOf;
    auto changeOf = [&](GlyphId id) -> const GlyphChange * {
      if (id == target.id) return &target;
      auto found = holderOf.find(id);
      return found == holderOf.end() ? nullptr : &holders[found->second];
    };
    for (GlyphId holderId : holdersOf(target.id)) {
      GlyphChange change;
      change.id = holderId;
      change.glyph = font_.glyph(holderId);
      // The outline as it is, built component by component as the composite
      // builds it, to see where each component lies.
      ContourList built;
      const OpenType::ComponentList &components = change.glyph->components();
      for (const util::CountedPointer<GlyphComponent> &component : components) {
        auto first = std::uint32_t(built.pointCount());
        ComponentOffset offset = component->placeOnto(built, 0);
        const GlyphChange *part = changeOf(component->glyphId());
        if (auto matched = component.dynamicCast<PointMatchComponent>()) {
          // The parent point is one of the components before this one.
          auto before = [](const GlyphChange &of, std::uint32_t point) {
            return std::any_of(of.placements.begin(), of.placements.end(),
                               [point](const Placement &p) { return p.insertedBefore <= point; });
          };
          if (before(change, matched->parentPoint()) || (part && before(*part, matched->childPoint())))
            change.renumbersAttachments = true;
        }
        if (!part) continue;
        for (const Placement &placement : part->placements) {
          Placement &placed = change.placements.emplace_back(placement);
          placed.insertedBefore += first;
          placed.steps.emplace_back(component->transform(), offset);
        }
      }
      change.takeOutline(built);
      holderOf[holderId] = holders.size();
      holders.push_back(std::move(change));
    }
    return holders;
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
  Diagnostics &diagnostics_;
  const UnrebuiltTable *unrebuiltTable_ = nullptr;
  bool unrebuiltTableReported_ = false;
  // Per glyph, the composites that have it as a component; built when the
  // first point is added.
  std::vector<std::vector<GlyphId>> holders_;
  bool holdersIndexed_ = false;
  // The glyphs warned about, so that each is named once.
  std::set<GlyphId> warnedInstructions_;
  std::set<GlyphId> warnedAttachments_;
  // This pass's glyphs, in the order first met, and their places in it.
  std::vector<Target> targets_;
  std::unordered_map<GlyphId, std::size_t> targetIndex_;
  std::unordered_map<GlyphId, Growth> growth_;
};

}  // namespace

void resolveAnchorPoints(LookupCompilation &compilation, OpenType::Font &font,
                         Diagnostics &diagnostics) {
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
  AnchorPointResolver resolver(compilation, font, diagnostics);
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && order[i].first != order[i - 1].first) resolver.finishPass();
    resolver.resolve(anchors[order[i].second]);
  }
  resolver.finishPass();
}
