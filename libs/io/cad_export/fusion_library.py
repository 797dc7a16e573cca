# Script genere par Vextrel : reconstruit la piece et son historique dans
# Fusion 360 (API adsk). Unites internes de Fusion : cm ; les valeurs ecrites
# ci-dessous sont en mm et converties par les fonctions d'aide.
import math
import os
import traceback
import adsk.core
import adsk.fusion


def _model(xyz):
    # Point du modele (mm) en point Fusion (cm).
    return adsk.core.Point3D.create(xyz[0] / 10.0, xyz[1] / 10.0, xyz[2] / 10.0)


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


STRICT = os.environ.get('VEXTREL_STRICT') == '1'


def _safe(method):
    # Une entite d'esquisse qui echoue est comptee, sauf en mode strict.
    def wrapper(self, *args, **kwargs):
        try:
            return method(self, *args, **kwargs)
        except Exception:
            if STRICT:
                raise
            self.skipped += 1
            return None
    wrapper.__name__ = method.__name__
    return wrapper


def _guard(method):
    # Une fonction qui echoue devient un probleme signale a la fin, sauf en mode strict.
    def wrapper(self, *args, **kwargs):
        try:
            return method(self, *args, **kwargs)
        except Exception as error:
            if STRICT:
                raise
            what = args[0] if args else method.__name__
            self.problem('%s : %s' % (what, error))
            return None
    wrapper.__name__ = method.__name__
    return wrapper


def _chain(pieces):
    # Relie des polylignes bout a bout, en retournant celles qui arrivent a l'envers.
    if not pieces:
        return []
    rest = [list(p) for p in pieces[1:]]
    out = list(pieces[0])
    while rest:
        end = out[-1]
        best = None
        best_d = None
        best_reversed = False
        for i, p in enumerate(rest):
            d0 = (p[0][0] - end[0]) ** 2 + (p[0][1] - end[1]) ** 2
            d1 = (p[-1][0] - end[0]) ** 2 + (p[-1][1] - end[1]) ** 2
            if best_d is None or d0 < best_d:
                best, best_d, best_reversed = i, d0, False
            if d1 < best_d:
                best, best_d, best_reversed = i, d1, True
        piece = rest.pop(best)
        if best_reversed:
            piece.reverse()
        out.extend(piece)
    return out


def _probe(polygon):
    # Un point juste a l'interieur d'un contour ferme : pres du milieu de son plus long cote.
    area = 0.0
    n = len(polygon)
    for i in range(n):
        x0, y0 = polygon[i]
        x1, y1 = polygon[(i + 1) % n]
        area += x0 * y1 - x1 * y0
    longest = -1.0
    edge = 0
    for i in range(n):
        x0, y0 = polygon[i]
        x1, y1 = polygon[(i + 1) % n]
        length = math.hypot(x1 - x0, y1 - y0)
        if length > longest:
            longest = length
            edge = i
    x0, y0 = polygon[edge]
    x1, y1 = polygon[(edge + 1) % n]
    length = max(longest, 1e-300)
    nx, ny = -(y1 - y0) / length, (x1 - x0) / length
    if area < 0:
        nx, ny = -nx, -ny
    step = max(longest * 1e-3, 1e-6)
    return ((x0 + x1) / 2 + nx * step, (y0 + y1) / 2 + ny * step)


def _inside(point, polygon):
    # Test pair-impair.
    x, y = point
    inside = False
    n = len(polygon)
    for i in range(n):
        x0, y0 = polygon[i]
        x1, y1 = polygon[(i + 1) % n]
        if (y0 > y) != (y1 > y):
            t = (y - y0) / (y1 - y0)
            if x < x0 + t * (x1 - x0):
                inside = not inside
    return inside


class Builder(object):
    def __init__(self, design):
        self.design = design
        self.root = design.rootComponent
        self.features = self.root.features
        self.problems = []
        self.done = []
        self.sketches = {}

    def problem(self, text):
        self.problems.append(text)

    def attempt(self, name, make, expr, value, unit):
        # L'expression d'abord, puis la valeur litterale ; None quand les deux echouent.
        literal = ('%r %s' % (value, unit)).strip()
        for text in (expr, literal):
            if not text:
                continue
            try:
                result = make(adsk.core.ValueInput.createByString(text))
                if result is not None:
                    return result
            except Exception:
                if STRICT and text == literal:
                    raise
        self.problem('%s : creation impossible' % name)
        return None

    @_guard
    def parameter(self, name, expr, unit, value):
        literal = ('%r %s' % (value, unit)).strip()
        params = self.design.userParameters
        for text in (expr, literal):
            if not text:
                continue
            try:
                if params.add(name, adsk.core.ValueInput.createByString(text), unit, 'Vextrel'):
                    return
            except Exception:
                pass
        self.problem('parametre %s non cree' % name)

    def base_plane(self, name):
        if name == 'XZ':
            return self.root.xZConstructionPlane
        if name == 'YZ':
            return self.root.yZConstructionPlane
        return self.root.xYConstructionPlane

    def offset_plane(self, base, origin):
        plane = self.base_plane(base)
        try:
            geometry = plane.geometry
            o = geometry.origin
            n = geometry.normal
            distance = ((origin[0] / 10.0 - o.x) * n.x + (origin[1] / 10.0 - o.y) * n.y
                        + (origin[2] / 10.0 - o.z) * n.z)
            planes = self.root.constructionPlanes
            data = planes.createInput()
            data.setByOffset(plane, adsk.core.ValueInput.createByReal(distance))
            return planes.add(data)
        except Exception:
            if STRICT:
                raise
            self.problem('plan decale non cree')
            return plane

    def points_plane(self, origin, along_x, along_y):
        try:
            helper = self.root.sketches.add(self.root.xYConstructionPlane)
            helper.name = 'Points de plan'
            pts = []
            for xyz in (origin, along_x, along_y):
                pts.append(helper.sketchPoints.add(helper.modelToSketchSpace(_model(xyz))))
            helper.isVisible = False
            planes = self.root.constructionPlanes
            data = planes.createInput()
            data.setByThreePoints(pts[0], pts[1], pts[2])
            return planes.add(data)
        except Exception:
            if STRICT:
                raise
            self.problem('plan par trois points non cree')
            return self.root.xYConstructionPlane

    def curve_ends(self, curve):
        ends = []
        try:
            ends.append((curve.startSketchPoint, 0.0))
            ends.append((curve.endSketchPoint, 1.0))
        except Exception:
            pass
        return ends

    def normal_plane(self, path_key, start, normal, along_x, along_y):
        path = self.sketches.get(path_key)
        want = start
        if path is not None:
            for curve in path.sk.sketchCurves:
                if curve.isConstruction:
                    continue
                for point, ratio in self.curve_ends(curve):
                    try:
                        p = point.worldGeometry
                        if math.sqrt((p.x - want[0] / 10.0) ** 2 + (p.y - want[1] / 10.0) ** 2
                                     + (p.z - want[2] / 10.0) ** 2) > 1e-4:
                            continue
                        planes = self.root.constructionPlanes
                        data = planes.createInput()
                        path_object = adsk.fusion.Path.create(curve, adsk.fusion.ChainedCurveOptions.noChainedCurves)
                        data.setByDistanceOnPath(path_object, adsk.core.ValueInput.createByReal(ratio))
                        plane = planes.add(data)
                        g = plane.geometry
                        n = (g.normal.x, g.normal.y, g.normal.z)
                        o = g.origin
                        off = ((want[0] / 10.0 - o.x) * n[0] + (want[1] / 10.0 - o.y) * n[1]
                               + (want[2] / 10.0 - o.z) * n[2])
                        if abs(abs(_dot(n, normal)) - 1.0) < 1e-3 and abs(off) < 1e-4:
                            return plane
                        plane.deleteMe()
                    except Exception:
                        pass
        self.problem('plan normal a la trajectoire non cree : plan par trois points a la place')
        return self.points_plane(start, along_x, along_y)

    def face_plane(self, point, normal, origin, along_x, along_y):
        try:
            hits = self.root.findBRepUsingPoint(_model(point), adsk.fusion.BRepEntityTypes.BRepFaceEntityType,
                                                0.001, False)
            for face in hits:
                geometry = face.geometry
                if geometry.surfaceType != adsk.core.SurfaceTypes.PlaneSurfaceType:
                    continue
                n = geometry.normal
                if abs(abs(_dot((n.x, n.y, n.z), normal)) - 1.0) < 1e-6:
                    return face
        except Exception:
            if STRICT:
                raise
        self.problem("face d'esquisse introuvable : plan fixe a la place")
        return self.points_plane(origin, along_x, along_y)

    def sketch(self, key, name, plane, u, v):
        sk = self.root.sketches.add(plane)
        builder = SketchBuilder(self, sk, name, u, v)
        self.sketches[key] = builder
        return builder

    def operation(self, op):
        kinds = adsk.fusion.FeatureOperations
        if op == 'cut':
            return kinds.CutFeatureOperation
        if op == 'intersect':
            return kinds.IntersectFeatureOperation
        if op == 'new' or self.root.bRepBodies.count == 0:
            return kinds.NewBodyFeatureOperation
        return kinds.JoinFeatureOperation

    @_guard
    def extrude(self, name, key, expr, value, direction, symmetric, op, expr2=None, value2=0.0):
        s = self.sketches.get(key)
        if s is None:
            self.problem('%s : esquisse absente' % name)
            return
        profiles = s.solid_profiles()
        if not profiles:
            self.problem('%s : aucun profil ferme' % name)
            return
        positive = _dot(s.normal(), direction) >= 0
        collection = adsk.core.ObjectCollection.create()
        for p in profiles:
            collection.add(p)
        extrudes = self.features.extrudeFeatures

        def make(distance):
            data = extrudes.createInput(collection, self.operation(op))
            if expr2 or value2 > 0:
                far = None
                last = None
                for text in (expr2, ('%r mm' % value2)):
                    if not text:
                        continue
                    try:
                        far = adsk.fusion.DistanceExtentDefinition.create(adsk.core.ValueInput.createByString(text))
                        break
                    except Exception as error:
                        last = error
                if far is None:
                    raise last
                near = adsk.fusion.DistanceExtentDefinition.create(distance)
                if positive:
                    data.setTwoSidesExtent(near, far)
                else:
                    data.setTwoSidesExtent(far, near)
            elif symmetric:
                try:
                    data.setSymmetricExtent(distance, True)
                except Exception:
                    data.setDistanceExtent(True, distance)
            else:
                extent = adsk.fusion.DistanceExtentDefinition.create(distance)
                sense = (adsk.fusion.ExtentDirections.PositiveExtentDirection if positive
                         else adsk.fusion.ExtentDirections.NegativeExtentDirection)
                data.setOneSideExtent(extent, sense)
            feature = extrudes.add(data)
            feature.name = name
            return feature

        if self.attempt(name, make, expr, value, 'mm') is not None:
            self.done.append(name)

    @_guard
    def revolve(self, name, key, axis, expr, value, op):
        s = self.sketches.get(key)
        if s is None or axis not in s.lines:
            self.problem('%s : esquisse ou axe absent' % name)
            return
        profiles = s.solid_profiles()
        if not profiles:
            self.problem('%s : aucun profil ferme' % name)
            return
        collection = adsk.core.ObjectCollection.create()
        for p in profiles:
            collection.add(p)
        revolves = self.features.revolveFeatures

        def make(angle):
            data = revolves.createInput(collection, s.lines[axis], self.operation(op))
            data.setAngleExtent(False, angle)
            feature = revolves.add(data)
            feature.name = name
            return feature

        if self.attempt(name, make, expr, value, 'deg') is not None:
            self.done.append(name)

    @_guard
    def sweep(self, name, key, path_key, op):
        s = self.sketches.get(key)
        path_sketch = self.sketches.get(path_key)
        if s is None or path_sketch is None:
            self.problem('%s : esquisse de section ou de trajectoire absente' % name)
            return
        profiles = s.solid_profiles()
        if not profiles:
            self.problem('%s : aucun profil ferme' % name)
            return
        curves = adsk.core.ObjectCollection.create()
        for curve in path_sketch.sk.sketchCurves:
            if not curve.isConstruction:
                curves.add(curve)
        path = adsk.fusion.Path.create(curves, adsk.fusion.ChainedCurveOptions.connectedChainedCurves)
        collection = adsk.core.ObjectCollection.create()
        for p in profiles:
            collection.add(p)
        sweeps = self.features.sweepFeatures
        data = sweeps.createInput(collection, path, self.operation(op))
        feature = sweeps.add(data)
        feature.name = name
        self.done.append(name)

    def all_bodies(self):
        return [self.root.bRepBodies.item(i) for i in range(self.root.bRepBodies.count)]

    def body_at(self, xyz):
        hits = self.root.findBRepUsingPoint(_model(xyz), adsk.fusion.BRepEntityTypes.BRepBodyEntityType,
                                            0.01, True)
        for body in hits:
            return body
        return None

    @_guard
    def split(self, name, plane, drop):
        bodies = adsk.core.ObjectCollection.create()
        for body in self.all_bodies():
            bodies.add(body)
        splits = self.features.splitBodyFeatures
        data = splits.createInput(bodies, plane, True)
        feature = splits.add(data)
        feature.name = name
        self.done.append(name)
        if drop is not None:
            self.remove(name + ' (cote retire)', [drop])

    @_guard
    def remove(self, name, points):
        removed = 0
        for xyz in points:
            body = self.body_at(xyz)
            if body is None:
                self.problem('%s : corps introuvable' % name)
                continue
            self.features.removeFeatures.add(body)
            removed += 1
        if removed:
            self.done.append(name)

    @_guard
    def move(self, name, translation, origin, axis, angle, copy, points=()):
        matrix = adsk.core.Matrix3D.create()
        if angle:
            matrix.setToRotation(math.radians(angle), adsk.core.Vector3D.create(axis[0], axis[1], axis[2]),
                                 _model(origin))
        shift = matrix.translation
        shift.add(adsk.core.Vector3D.create(translation[0] / 10.0, translation[1] / 10.0, translation[2] / 10.0))
        matrix.translation = shift
        bodies = adsk.core.ObjectCollection.create()
        if points:
            for xyz in points:
                body = self.body_at(xyz)
                if body is None:
                    self.problem('%s : corps introuvable' % name)
                else:
                    bodies.add(body)
        else:
            for body in self.all_bodies():
                bodies.add(body)
        moves = self.features.moveFeatures
        data = moves.createInput(bodies, matrix)
        feature = moves.add(data)
        feature.name = name
        self.done.append(name)

    def edges(self, points):
        found = adsk.core.ObjectCollection.create()
        if points is None:
            for body in self.all_bodies():
                for edge in body.edges:
                    found.add(edge)
            return found
        for xyz in points:
            hits = self.root.findBRepUsingPoint(_model(xyz), adsk.fusion.BRepEntityTypes.BRepEdgeEntityType,
                                                0.001, False)
            for edge in hits:
                found.add(edge)
                break
        return found

    @_guard
    def fillet(self, name, points, expr, value):
        edges = self.edges(points)
        if edges.count == 0:
            self.problem('%s : aretes introuvables' % name)
            return
        fillets = self.features.filletFeatures

        def make(radius):
            data = fillets.createInput()
            try:
                data.edgeSetInputs.addConstantRadiusEdgeSet(edges, radius, True)
            except Exception:
                data.addConstantRadiusEdgeSet(edges, radius, True)
            data.isRollingBallCorner = True
            feature = fillets.add(data)
            feature.name = name
            return feature

        if self.attempt(name, make, expr, value, 'mm') is not None:
            self.done.append(name)

    @_guard
    def chamfer(self, name, points, expr, value):
        edges = self.edges(points)
        if edges.count == 0:
            self.problem('%s : aretes introuvables' % name)
            return
        chamfers = self.features.chamferFeatures

        def make(distance):
            try:
                data = chamfers.createInput2()
                data.chamferEdgeSets.addEqualDistanceChamferEdgeSet(edges, distance, True)
            except Exception:
                data = chamfers.createInput(edges, True)
                data.setToEqualDistance(distance)
            feature = chamfers.add(data)
            feature.name = name
            return feature

        if self.attempt(name, make, expr, value, 'mm') is not None:
            self.done.append(name)

    @_guard
    def shell(self, name, points, expr, value):
        entities = adsk.core.ObjectCollection.create()
        for xyz in points:
            hits = self.root.findBRepUsingPoint(_model(xyz), adsk.fusion.BRepEntityTypes.BRepFaceEntityType,
                                                0.001, False)
            for face in hits:
                entities.add(face)
                break
        if entities.count == 0:
            for body in self.all_bodies():
                entities.add(body)
        shells = self.features.shellFeatures

        def make(thickness):
            data = shells.createInput(entities, False)
            data.insideThickness = thickness
            feature = shells.add(data)
            feature.name = name
            return feature

        if self.attempt(name, make, expr, value, 'mm') is not None:
            self.done.append(name)

    def report(self, title):
        text = '%s : %d fonction(s) recreee(s).' % (title, len(self.done))
        if self.problems:
            text += '\n\nA verifier :\n- ' + '\n- '.join(self.problems[:40])
            if len(self.problems) > 40:
                text += '\n- ... (%d autres)' % (len(self.problems) - 40)
        return text


class SketchBuilder(object):
    def __init__(self, builder, sk, name, u, v):
        self.builder = builder
        self.sk = sk
        self.name = name
        self.points = {}
        self.lines = {}
        self.curves = {}
        self.skipped = 0
        self.hv = None
        try:
            sk.name = name
        except Exception:
            pass
        sk.isComputeDeferred = True
        x = self.direction((1.0, 0.0, 0.0))
        y = self.direction((0.0, 1.0, 0.0))
        if abs(_dot(x, u)) > 0.999999 and abs(_dot(y, v)) > 0.999999:
            self.hv = 'same'
        elif abs(_dot(x, v)) > 0.999999 and abs(_dot(y, u)) > 0.999999:
            self.hv = 'swap'

    def direction(self, local):
        a = self.sk.sketchToModelSpace(adsk.core.Point3D.create(local[0], local[1], local[2]))
        o = self.sk.sketchToModelSpace(adsk.core.Point3D.create(0.0, 0.0, 0.0))
        d = (a.x - o.x, a.y - o.y, a.z - o.z)
        length = math.sqrt(_dot(d, d)) or 1.0
        return (d[0] / length, d[1] / length, d[2] / length)

    def normal(self):
        n = self.direction((0.0, 0.0, 1.0))
        return n

    def at(self, xyz):
        return self.sk.modelToSketchSpace(_model(xyz))

    def end(self, key):
        return self.points.get(key)

    def adopt(self, key, point):
        if key is None or point is None:
            return
        known = self.points.get(key)
        if known is None:
            self.points[key] = point
            return
        if known == point:
            return
        try:
            known.merge(point)
        except Exception:
            self.skipped += 1

    @_safe
    def point(self, key, xyz, fixed):
        p = self.sk.sketchPoints.add(self.at(xyz))
        if fixed:
            p.isFixed = True
        self.points[key] = p

    @_safe
    def line(self, key, a, b, construction=False, centerline=False):
        line = self.sk.sketchCurves.sketchLines.addByTwoPoints(self.points[a], self.points[b])
        line.isConstruction = bool(construction or centerline)
        if centerline:
            try:
                line.isCenterLine = True
            except Exception:
                pass
        self.lines[key] = line
        self.curves[key] = line

    @_safe
    def circle(self, key, center, radius, construction=False):
        circle = self.sk.sketchCurves.sketchCircles.addByCenterRadius(self.points[center], radius / 10.0)
        circle.isConstruction = bool(construction)
        self.curves[key] = circle

    @_safe
    def arc(self, key, center, start, end, start_xyz, mid_xyz, end_xyz, construction=False):
        first = self.end(start) if start is not None and self.end(start) is not None else self.at(start_xyz)
        last = self.end(end) if end is not None and self.end(end) is not None else self.at(end_xyz)
        arc = self.sk.sketchCurves.sketchArcs.addByThreePoints(first, self.at(mid_xyz), last)
        arc.isConstruction = bool(construction)
        self.curves[key] = arc
        self.adopt(center, arc.centerSketchPoint)
        if start is not None and start not in self.points:
            self.adopt(start, self._nearest(arc, start_xyz))
        if end is not None and end not in self.points:
            self.adopt(end, self._nearest(arc, end_xyz))

    def _nearest(self, arc, xyz):
        target = self.at(xyz)
        a = arc.startSketchPoint
        b = arc.endSketchPoint
        if a.geometry.distanceTo(target) <= b.geometry.distanceTo(target):
            return a
        return b

    @_safe
    def ellipse(self, key, center, major_xyz, minor_xyz, construction=False):
        ellipse = self.sk.sketchCurves.sketchEllipses.add(self.points[center].geometry, self.at(major_xyz),
                                                          self.at(minor_xyz))
        ellipse.isConstruction = bool(construction)
        self.curves[key] = ellipse

    @_safe
    def spline(self, key, keys, control, degree, closed, construction=False):
        made = None
        if control:
            try:
                pts = [self.points[k].geometry for k in keys]
                kind = (adsk.fusion.SplineDegrees.SplineDegreeFive if degree == 5
                        else adsk.fusion.SplineDegrees.SplineDegreeThree)
                made = self.sk.sketchCurves.sketchControlPointSplines.add(pts, kind)
            except Exception:
                made = None
        if made is None:
            collection = adsk.core.ObjectCollection.create()
            for k in keys:
                collection.add(self.points[k])
            made = self.sk.sketchCurves.sketchFittedSplines.add(collection)
            try:
                made.isClosed = bool(closed)
            except Exception:
                pass
        made.isConstruction = bool(construction)
        self.curves[key] = made

    @_safe
    def sampled(self, key, samples, construction=False):
        collection = adsk.core.ObjectCollection.create()
        for xyz in samples:
            collection.add(self.at(xyz))
        made = self.sk.sketchCurves.sketchFittedSplines.add(collection)
        made.isConstruction = bool(construction)
        self.curves[key] = made

    def _entity(self, key):
        if key in self.points:
            return self.points[key]
        if key in self.curves:
            return self.curves[key]
        return None

    def _entities(self, kind, keys):
        found = [self._entity(k) for k in keys]
        if any(e is None for e in found):
            if STRICT:
                raise KeyError('%s %s' % (kind, keys))
            return None
        points = [e for e in found if isinstance(e, adsk.fusion.SketchPoint)]
        curves = [e for e in found if not isinstance(e, adsk.fusion.SketchPoint)]
        return points + curves

    def constrain(self, kind, *keys):
        found = self._entities(kind, keys)
        if found is None:
            self.skipped += 1
            return
        swap = {'horizontal': 'vertical', 'vertical': 'horizontal', 'hpoints': 'vpoints', 'vpoints': 'hpoints'}
        if kind in swap:
            if self.hv is None:
                self.skipped += 1
                return
            if self.hv == 'swap':
                kind = swap[kind]
        g = self.sk.geometricConstraints
        try:
            if kind == 'coincident':
                g.addCoincident(found[0], found[1])
            elif kind == 'horizontal':
                g.addHorizontal(found[0])
            elif kind == 'vertical':
                g.addVertical(found[0])
            elif kind == 'hpoints':
                g.addHorizontalPoints(found[0], found[1])
            elif kind == 'vpoints':
                g.addVerticalPoints(found[0], found[1])
            elif kind == 'parallel':
                g.addParallel(found[0], found[1])
            elif kind == 'perpendicular':
                g.addPerpendicular(found[0], found[1])
            elif kind == 'collinear':
                g.addCollinear(found[0], found[1])
            elif kind == 'equal':
                g.addEqual(found[0], found[1])
            elif kind == 'concentric':
                g.addConcentric(found[0], found[1])
            elif kind == 'tangent':
                g.addTangent(found[0], found[1])
            elif kind == 'midpoint':
                g.addMidPoint(found[0], found[1])
            elif kind == 'symmetric':
                g.addSymmetry(found[0], found[1], found[2])
            else:
                self.skipped += 1
        except Exception:
            if STRICT:
                raise
            self.skipped += 1

    def dimension(self, kind, keys, text_xyz, expr, value, unit):
        found = self._entities(kind, keys)
        if found is None:
            self.skipped += 1
            return
        if kind in ('horizontal', 'vertical'):
            if self.hv is None:
                self.skipped += 1
                return
            if self.hv == 'swap':
                kind = 'vertical' if kind == 'horizontal' else 'horizontal'
        d = self.sk.sketchDimensions
        where = self.at(text_xyz)
        orient = adsk.fusion.DimensionOrientations
        try:
            if kind == 'aligned':
                made = d.addDistanceDimension(found[0], found[1], orient.AlignedDimensionOrientation, where)
            elif kind == 'horizontal':
                made = d.addDistanceDimension(found[0], found[1], orient.HorizontalDimensionOrientation, where)
            elif kind == 'vertical':
                made = d.addDistanceDimension(found[0], found[1], orient.VerticalDimensionOrientation, where)
            elif kind == 'length':
                line = found[0]
                made = d.addDistanceDimension(line.startSketchPoint, line.endSketchPoint,
                                              orient.AlignedDimensionOrientation, where)
            elif kind == 'radius':
                made = d.addRadialDimension(found[0], where)
            elif kind == 'diameter':
                made = d.addDiameterDimension(found[0], where)
            elif kind == 'angle':
                made = d.addAngularDimension(found[0], found[1], where)
            elif kind == 'offset':
                made = d.addOffsetDimension(found[0], found[1], where)
            elif kind == 'major':
                made = d.addEllipseMajorRadiusDimension(found[0], where)
            elif kind == 'minor':
                made = d.addEllipseMinorRadiusDimension(found[0], where)
            elif kind == 'lineardiameter':
                made = d.addLinearDiameterDimension(found[0], found[1], where)
            elif kind == 'concentric':
                made = d.addConcentricCircleDimension(found[0], found[1], where)
            else:
                self.skipped += 1
                return
            literal = ('%r %s' % (value, unit)).strip()
            try:
                if not expr:
                    raise ValueError('pas d\'expression')
                made.parameter.expression = expr
            except Exception:
                made.parameter.expression = literal
        except Exception:
            if STRICT:
                raise
            self.skipped += 1

    def finish(self):
        self.sk.isComputeDeferred = False
        if self.skipped:
            self.builder.problem('%s : %d contrainte(s) ou cote(s) non reprise(s)' % (self.name, self.skipped))
        self.builder.done.append(self.name)

    def solid_profiles(self):
        profiles = [self.sk.profiles.item(i) for i in range(self.sk.profiles.count)]
        outlines = []
        for profile in profiles:
            pieces = []
            for loop in profile.profileLoops:
                if not loop.isOuter:
                    continue
                for curve in loop.profileCurves:
                    geometry = curve.geometry
                    evaluator = geometry.evaluator
                    ok, start, end = evaluator.getParameterExtents()
                    ok, points = evaluator.getStrokes(start, end, 0.001)
                    pieces.append([(p.x, p.y) for p in points])
            outlines.append(_chain(pieces))
        solid = []
        for i, outline in enumerate(outlines):
            if len(outline) < 3:
                continue
            probe = _probe(outline)
            around = 0
            for j, other in enumerate(outlines):
                if j != i and len(other) >= 3 and _inside(probe, other):
                    around += 1
            if around % 2 == 0:
                solid.append(profiles[i])
        return solid or profiles


def run(context):
    ui = None
    try:
        app = adsk.core.Application.get()
        ui = app.userInterface
        app.documents.add(adsk.core.DocumentTypes.FusionDesignDocumentType)
        design = adsk.fusion.Design.cast(app.activeProduct)
        design.designType = adsk.fusion.DesignTypes.ParametricDesignType
        builder = Builder(design)
        build(builder)
        ui.messageBox(builder.report(PART_NAME))
    except Exception:
        if ui:
            ui.messageBox('Echec de la reconstruction :\n' + traceback.format_exc())
