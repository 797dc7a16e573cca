#pragma once
// The volume stage's working tetrahedralisation: points, tetrahedra with face adjacency, and what
// makes insertion fast (reused slots, visit stamps, scratch lists). Vertices 0..3 enclose the
// model; after from_points, input point i is vertex i + 4. Every live tetrahedron is positively
// oriented (orient3d > 0), face k is the triangle without vertices[k], and adjacency is symmetric.
// All geometric decisions are signs of the exact predicates.
#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "quorlax/core/fem_mesh.hpp"
#include "quorlax/mesher/cancel.hpp"

namespace vx::quorlax {

struct Tet {
  std::array<std::uint32_t, 4> vertices{};
  std::array<std::uint32_t, 4> neighbors{kNone, kNone, kNone, kNone};  // across face k; kNone on the hull
  bool operator==(const Tet&) const = default;
};

// A triangle by its vertex ids, ascending; an edge by its two, smaller first.
struct FaceKey {
  std::array<std::uint32_t, 3> v{};
  FaceKey() = default;
  FaceKey(std::uint32_t a, std::uint32_t b, std::uint32_t c);
  // Three comparisons in line: the array's own comparison calls memcmp, at every probe of the hash sets.
  bool operator==(const FaceKey& o) const { return v[0] == o.v[0] && v[1] == o.v[1] && v[2] == o.v[2]; }
};
struct EdgeKey {
  std::uint32_t a = 0, b = 0;
  EdgeKey() = default;
  EdgeKey(std::uint32_t x, std::uint32_t y) : a(x < y ? x : y), b(x < y ? y : x) {}
  bool operator==(const EdgeKey&) const = default;
};
struct FaceKeyHash {
  std::size_t operator()(const FaceKey& k) const noexcept;
};
struct EdgeKeyHash {
  std::size_t operator()(const EdgeKey& k) const noexcept;
};
using FaceKeySet = std::unordered_set<FaceKey, FaceKeyHash>;

// Outside: no containing tetrahedron, or the cavity reached the hull. Rejected: refused for this
// point (cavity too large, a protected triangle in the way, a vertex would be lost); a driver may try
// a weaker insertion. Broken: the adjacency lost its symmetry, which fails the body's meshing.
// Cancelled: the caller's cancel answered yes while from_points inserted.
enum class InsertError : std::uint8_t { Outside, Rejected, Broken, Cancelled };

// The three vertices other than position k, in position order. In line: every new tetrahedron asks it.
inline std::array<std::uint32_t, 3> face_vertices(const std::array<std::uint32_t, 4>& v, int k) {
  switch (k) {
    case 0: return {v[1], v[2], v[3]};
    case 1: return {v[0], v[2], v[3]};
    case 2: return {v[0], v[1], v[3]};
    default: return {v[0], v[1], v[2]};
  }
}

class DelaunayMesh {
 public:
  // One tetrahedron enclosing the box, 30 times its largest extent around its centre.
  static DelaunayMesh with_bounds(const Point& min, const Point& max);
  // The Delaunay tetrahedralisation of the points inside the enclosing tetrahedron; exact duplicates
  // stay in `points` unused. The first failed insertion is the result.
  static std::expected<DelaunayMesh, InsertError> from_points(std::span<const Point> points,
                                                              const CancelFn& cancel = {});

  std::expected<std::uint32_t, InsertError> locate(const Point& x);
  // orient3d of the tetrahedron with vertices[k] replaced by x: positive on the inner side of face k.
  double face_orient(const std::array<std::uint32_t, 4>& v, int k, const Point& x) const;

  // Bowyer-Watson insertion of points[p]; the id standing at the point (p, or the vertex it equals).
  std::expected<std::uint32_t, InsertError> insert_vertex(std::uint32_t p, const FaceKeySet* protect, bool limit);
  std::expected<std::uint32_t, InsertError> insert_point(const Point& x);
  std::expected<std::uint32_t, InsertError> insert_point_protected(const Point& x, const FaceKeySet& protect);
  // Splits the containing tetrahedron into four; Rejected when x lies on its boundary.
  std::expected<std::uint32_t, InsertError> insert_by_split(const Point& x);
  // Replaces the old live tetrahedra by the new ones when these fill exactly the same boundary with
  // positive orientation; otherwise false and nothing changes.
  bool replace_tets(std::span<const std::uint32_t> old, std::span<const std::array<std::uint32_t, 4>> fresh);
  // In line: every tetrahedron an insertion makes comes through here. The corners are written in the
  // slot itself: a whole tetrahedron built on the stack with one corner changed is read back before its
  // stores have left, which costs a failed store forwarding per new tetrahedron.
  // Only the reuse of a freed slot is in line; growing the arrays and recording changes are not, so
  // that the callers' loops keep it.
  std::uint32_t alloc_tet(const std::array<std::uint32_t, 4>& corners) {
    located_tet_ = kNone;
    if (track_changes) record_change(corners);
    std::uint32_t slot;
    if (!free_slots.empty()) {
      slot = free_slots.back();
      free_slots.pop_back();
      alive[slot] = 1;
      if (use_face_flags) face_flags[slot] = 0;
    } else {
      slot = grow_tets();
    }
    Tet& t = tets[slot];
    t.vertices = corners;
    t.neighbors = {kNone, kNone, kNone, kNone};
    return slot;
  }

  // Insertion of many points at once on several threads, with the face flags as the protected set: each
  // point's cavity is planned against the mesh as it stands (nothing written), and a caller applies
  // together plans whose cavities and the tetrahedra across their borders overlap no other applied
  // plan's. The mesh is then the one that inserting those points one after another would have made.
  struct CavityScratch;  // one per thread
  enum class Plan : std::uint8_t { Planned, OnVertex, Outside, Rejected };
  // The walk of locate from `start`, writing nothing; kNone outside the mesh or when the walk runs long.
  std::uint32_t walk(const Point& x, std::uint32_t start, std::uint64_t& rng) const;
  // The cavity of x from `start` (a tetrahedron holding x), as insert_vertex would find it: its
  // tetrahedra appended to s.ids, then the tetrahedra across its border (kNone left out, repeats kept);
  // `cavity` and `border` get the counts of its tetrahedra and border faces.
  Plan plan_cavity(const Point& x, std::uint32_t start, bool limit, CavityScratch& s, std::uint32_t& cavity,
                   std::uint32_t& border) const;
  // Applies a plan for vertex p (points[p] is its point): the border's new tetrahedra go into `slots`
  // (the cavity's own first, then slots already grown; as many as the plan's border faces), in the order
  // insert_vertex makes them. The slots' arrays must be long enough; writes only the cavity, the slots
  // and the tetrahedra across the border. False when the adjacency is found broken.
  bool apply_cavity(std::uint32_t p, std::span<const std::uint32_t> cavity, std::span<const std::uint32_t> slots,
                    CavityScratch& s);
  // A planned cavity in a thread's scratch: its tetrahedra, then those across its border, from `first`.
  struct CavityPlan {
    CavityScratch* scratch = nullptr;
    std::uint32_t first = 0, cavity = 0, claimed = 0, border = 0;
    bool planned = false;
    std::span<const std::uint32_t> ids() const;
  };
  // In order, the plans that no plan chosen before them overlaps: none removes a tetrahedron another
  // removes or finds across its border (two may share one across their borders, each pointing a
  // different face of it back). On one thread: a few reads per plan.
  void choose_plans(std::span<const CavityPlan> plans, std::vector<std::uint32_t>& chosen);
  // The slots of the chosen plans' new tetrahedra, plan after plan (a's from slot_at[a] to
  // slot_at[a + 1]): its cavity's own, then new ones past the end, for which the arrays grow; cavity
  // slots left over go to free_slots.
  void lay_out_slots(std::span<const CavityPlan> plans, std::span<const std::uint32_t> chosen,
                     std::vector<std::uint32_t>& slots, std::vector<std::uint32_t>& slot_at);
  // Every vertex's tetrahedron, the live one of the smallest slot: after plans applied on several
  // threads, the same whatever their order.
  void renew_vertex_tets();
  // After a round of applied plans: the walks start from `live`, and no earlier answer of locate stands.
  void batch_done(std::uint32_t live) {
    last_tet = live;
    located_tet_ = kNone;
  }

  std::vector<std::uint32_t> tets_around_vertex(std::uint32_t v) const;
  bool has_edge(std::uint32_t a, std::uint32_t b) const;
  bool has_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) const;
  // For each tetrahedron holding a and b, its other two vertices in position order.
  std::vector<std::array<std::uint32_t, 2>> edge_ring_pairs(std::span<const std::uint32_t> tets, std::uint32_t a,
                                                            std::uint32_t b) const;

  // While face flags are on (set by the volume stage from the skin), a bit per tetrahedron face stands
  // for the protected set: insertion reads and carries the bits instead of looking faces up. Only
  // insert_vertex keeps them; turn them off before any other change of the tetrahedra.
  void drop_face_flags();

  std::size_t live_count() const;

  std::vector<Point> points;
  std::vector<Tet> tets;
  std::vector<std::uint8_t> alive;
  std::vector<std::uint32_t> free_slots;
  std::vector<std::uint32_t> mark;
  std::uint32_t stamp = 0;
  std::vector<std::uint32_t> cavity;
  std::vector<std::uint32_t> stack;
  std::vector<std::uint32_t> new_tets;
  std::vector<std::uint32_t> vertex_tet;
  std::vector<std::uint8_t> face_flags;  // bit k: face k protected, while use_face_flags
  bool use_face_flags = false;
  std::uint64_t rng = 0x9e3779b97f4a7c15ull;
  std::uint32_t last_tet = 0;
  // Set when an operation met broken adjacency; the stage then fails the body.
  bool broken = false;
  // While on, the vertices of every tetrahedron made or removed are appended here (with repeats):
  // the stars that changed, for a caller that keeps what it read of the others.
  bool track_changes = false;
  std::vector<std::uint32_t> changed_vertices;

 private:
  // The walk itself, from a live `start`: where it stopped and why.
  enum class WalkEnd : std::uint8_t { Found, Outside, RanLong };
  std::pair<std::uint32_t, WalkEnd> walk_steps(const Point& x, std::uint32_t start, std::uint64_t& rng) const;
  struct Border {
    std::array<std::uint32_t, 4> vertices;  // the new tetrahedron's: the cavity tetrahedron's, the point at k
    int k;
    std::uint32_t outside;
    bool flagged;
  };
  struct OpenFace {  // a face of a new tetrahedron inside the cavity, by the edge it shares with the border
    std::uint32_t a, b, tet;  // tet: kNone once paired
    int k;
    std::uint32_t stamp;  // the slot is taken in this insertion only when it equals open_stamp_
  };
  std::vector<Border> border_;
  std::vector<OpenFace> open_;  // open addressing by edge, a power of two long
  std::uint32_t open_stamp_ = 0;
  int open_shift_ = 64;  // 64 - log2(open_.size()): a slot is the top bits of the edge's hash

  void pair_open_face(std::uint32_t a, std::uint32_t b, std::uint32_t tet, int k);
  std::vector<std::uint32_t> vertex_mark_;
  std::uint32_t vertex_stamp_ = 0;
  // While from_points inserts: the mesh is then the Delaunay tetrahedralisation of the points so far,
  // with nothing protected, so a cavity found by the exact in-sphere test is star-shaped from its
  // point and keeps every vertex; the checks of both are left out.
  bool delaunay_ = false;

  // The last answer of locate, until a tetrahedron is made or removed: an insertion usually locates
  // again the point its caller has just located.
  std::uint32_t located_tet_ = kNone;
  Point located_point_{};

  void set_vertex_tet(std::uint32_t v, std::uint32_t t);
  // One round of from_points' order in batches of planned cavities; the first failure.
  static constexpr std::size_t kBatchFrom = 4096;
  std::optional<InsertError> insert_round(std::span<const std::size_t> round, CancelPoll& stop);
  [[gnu::noinline]] std::uint32_t grow_tets();
  [[gnu::noinline]] void record_change(const std::array<std::uint32_t, 4>& corners);
  bool point_back(std::uint32_t w, const std::array<std::uint32_t, 3>& face, std::uint32_t t);
  std::vector<std::uint32_t> taken_;  // choose_plans' marks
  std::uint32_t taken_stamp_ = 0;
};

// Ids with a small state each (0 for none), cleared at once: the marks of one planned cavity on one
// thread, which the mesh's own marks cannot be while other threads plan theirs.
class IdMarks {
 public:
  std::uint8_t get(std::uint32_t id) const {
    for (std::size_t at = slot_of(id);; at = (at + 1) & (slots_.size() - 1)) {
      const Slot& s = slots_[at];
      if (s.stamp != stamp_) return 0;
      if (s.id == id) return s.state;
    }
  }
  void set(std::uint32_t id, std::uint8_t state) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    for (std::size_t at = slot_of(id);; at = (at + 1) & (slots_.size() - 1)) {
      Slot& s = slots_[at];
      if (s.stamp != stamp_) {
        s = Slot{id, stamp_, state};
        ++count_;
        return;
      }
      if (s.id == id) {
        s.state = state;
        return;
      }
    }
  }
  void clear();

 private:
  struct Slot {
    std::uint32_t id = 0, stamp = 0;
    std::uint8_t state = 0;
  };
  std::size_t slot_of(std::uint32_t id) const {
    return static_cast<std::size_t>((std::uint64_t{id} * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void grow();
  std::vector<Slot> slots_ = std::vector<Slot>(64);
  std::uint32_t stamp_ = 1;
  std::size_t count_ = 0;
  int shift_ = 58;  // 64 - log2(slots_.size())
};

struct DelaunayMesh::CavityScratch {
  struct BorderFace {
    std::array<std::uint32_t, 4> vertices;  // the new tetrahedron's
    int k;
    std::uint32_t outside;
    bool flagged;
  };
  struct OpenFace {
    std::uint32_t a = 0, b = 0, tet = kNone;
    int k = 0;
    std::uint32_t stamp = 0;
  };
  IdMarks tets, vertices;
  std::vector<std::uint32_t> stack;
  std::vector<std::uint32_t> ids;  // the plans of this thread in a round, one after another
  std::vector<BorderFace> border;
  std::vector<OpenFace> open;
  std::uint32_t open_stamp = 0;
  int open_shift = 64;
};

// Hash tables keyed by vertex sets; skin point i is vertex i + 4 in the Delaunay numbering.
std::unordered_map<FaceKey, std::size_t, FaceKeyHash> triangle_position_map(
    std::span<const std::array<std::uint32_t, 3>> triangles, std::size_t base);
std::unordered_map<EdgeKey, std::uint32_t, EdgeKeyHash> edge_value_map(
    std::span<const std::array<std::uint32_t, 3>> records);
void insert_skin_triangle_keys(FaceKeySet& set, std::span<const std::array<std::uint32_t, 3>> triangles);

}  // namespace vx::quorlax
