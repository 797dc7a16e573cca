' Macro generee par Vextrel : reconstruit la piece et son historique dans
' SolidWorks (Outils > Macro > Executer, fichier .swb). Les valeurs ecrites en
' bas de fichier sont en mm et converties en metres par les fonctions d'aide.
' Les esquisses sont recreees avec leurs cotes (sans les contraintes
' geometriques) ; une cote liee a un parametre devient une equation.

Dim swApp As Object
Dim swModel As Object
Dim swSkMgr As Object
Dim swFeatMgr As Object
Dim gXform As Object
Dim gM(15) As Double
Dim gFeat() As Object
Dim gNormal() As Double
Dim gAxes As Collection
Dim gDone As Long
Dim gProblems As String
Dim gSpline() As Double
Dim gSplineCount As Long
Dim gExpect(2) As Double
Dim gExpectAt(2) As Double
Dim gExpecting As Boolean
Dim gSk As Collection
Dim gLast As Object
Dim gDimOk As Boolean
Dim gDimSkipped As Long

Sub main()
    Dim template As String
    Dim inputDim As Boolean
    Dim msg As String
    Set swApp = Application.SldWorks
    template = swApp.GetUserPreferenceStringValue(8)
    Set swModel = swApp.NewDocument(template, 0, 0, 0)
    If swModel Is Nothing Then
        MsgBox "Impossible de creer une piece (modele de piece par defaut introuvable)."
        Exit Sub
    End If
    Set swSkMgr = swModel.SketchManager
    Set swFeatMgr = swModel.FeatureManager
    Set gAxes = New Collection
    ReDim gFeat(0 To SKETCH_COUNT)
    ReDim gNormal(0 To SKETCH_COUNT, 0 To 2)
    swSkMgr.DisplayWhenAdded = False
    Set gSk = New Collection
    inputDim = swApp.GetUserPreferenceToggle(10)
    swApp.SetUserPreferenceToggle 10, False
    Build
    swApp.SetUserPreferenceToggle 10, inputDim
    swSkMgr.DisplayWhenAdded = True
    swModel.ClearSelection2 True
    swModel.ViewZoomtofit2
    msg = PART_NAME & " : " & gDone & " fonction(s) recreee(s)."
    If gProblems <> "" Then msg = msg & vbCrLf & vbCrLf & "A verifier :" & gProblems
    MsgBox msg
End Sub

' ---- notes et erreurs ----

Sub Note(text As String)
    gProblems = gProblems & vbCrLf & "- " & text
End Sub

Sub CheckError()
    If Err.Number <> 0 Then
        Note "erreur " & Err.Number & " : " & Err.Description
        Err.Clear
    End If
End Sub

Sub Done(name As String, feat As Object)
    If feat Is Nothing Then
        Note name & " : creation impossible"
    Else
        feat.Name = name
        gDone = gDone + 1
    End If
End Sub

Function Failure(what As String) As String
    If Err.Number <> 0 Then
        Failure = what & " : erreur " & Err.Number & " " & Err.Description
    Else
        Failure = what & " : refuse"
    End If
    Err.Clear
End Function

' ---- parametres ----

Sub Param(name As String, value As Double, unit As String)
    On Error Resume Next
    Dim r As Long
    r = swModel.GetEquationMgr.Add2(-1, Chr(34) & name & Chr(34) & " = " & Str(value) & unit, True)
    If Err.Number <> 0 Or r < 0 Then
        Err.Clear
        Note "parametre " & name & " non cree"
    End If
End Sub

' ---- plans ----

Function BasePlane(index As Long) As Object
    Dim f As Object
    Dim n As Long
    Set f = swModel.FirstFeature
    Do While Not f Is Nothing
        If f.GetTypeName2 = "RefPlane" Then
            If n = index Then
                Set BasePlane = f
                Exit Function
            End If
            n = n + 1
        End If
        Set f = f.GetNextFeature
    Loop
    Set BasePlane = Nothing
End Function

Function OffsetPlane(base As Object, d As Double) As Object
    On Error Resume Next
    Dim kind As Long
    Dim p As Object
    kind = 8
    If d < 0 Then kind = 8 + 256
    swModel.ClearSelection2 True
    If Not base Is Nothing Then base.Select2 False, 0
    Set p = swFeatMgr.InsertRefPlane(kind, Abs(d) / 1000#, 0, 0, 0, 0)
    Err.Clear
    If p Is Nothing Then
        Note "plan decale non cree"
        Set OffsetPlane = base
    Else
        Set OffsetPlane = p
    End If
End Function

Function ThreePointPlane(x0 As Double, y0 As Double, z0 As Double, x1 As Double, y1 As Double, z1 As Double, _
                         x2 As Double, y2 As Double, z2 As Double) As Object
    On Error Resume Next
    Dim pts(2) As Object
    Dim xs(2) As Double, ys(2) As Double, zs(2) As Double
    Dim i As Long
    Dim p As Object
    Dim count As Long
    xs(0) = x0: ys(0) = y0: zs(0) = z0
    xs(1) = x1: ys(1) = y1: zs(1) = z1
    xs(2) = x2: ys(2) = y2: zs(2) = z2
    swModel.ClearSelection2 True
    swSkMgr.Insert3DSketch True
    Direct True
    For i = 0 To 2
        Set pts(i) = swSkMgr.CreatePoint(xs(i) / 1000#, ys(i) / 1000#, zs(i) / 1000#)
    Next i
    Direct False
    swSkMgr.Insert3DSketch True
    swModel.ClearSelection2 True
    For i = 0 To 2
        If pts(i) Is Nothing Then
            swModel.Extension.SelectByID2 "", "EXTSKETCHPOINT", xs(i) / 1000#, ys(i) / 1000#, zs(i) / 1000#, True, i, Nothing, 0
        Else
            pts(i).Select4 True, Nothing
            swModel.SelectionManager.SetSelectedObjectMark swModel.SelectionManager.GetSelectedObjectCount2(-1), i, 0
        End If
    Next i
    Err.Clear
    count = swModel.SelectionManager.GetSelectedObjectCount2(-1)
    Set p = swFeatMgr.InsertRefPlane(4, 0, 4, 0, 4, 0)
    If p Is Nothing Then
        Note "plan par trois points non cree (" & count & " point(s) choisi(s), " & Failure("InsertRefPlane") & ")"
    End If
    Set ThreePointPlane = p
End Function

Function NormalPlane(path As Object, sx As Double, sy As Double, sz As Double, nx As Double, ny As Double, nz As Double, _
                     ax As Double, ay As Double, az As Double, bx As Double, by As Double, bz As Double) As Object
    On Error Resume Next
    Dim p As Object
    Dim why As String
    If path Is Nothing Then
        why = "esquisse de trajectoire absente"
    ElseIf SelectPathStart(path, sx, sy, sz, nx, ny, nz) Then
        Set p = swFeatMgr.InsertRefPlane(2, 0, 4, 0, 0, 0)
        If p Is Nothing Then
            why = Failure("InsertRefPlane")
            If SelectPathStart(path, sx, sy, sz, nx, ny, nz) Then
                Set p = swFeatMgr.CreatePlanePerCurveAndPassPoint3(True, True)
                If p Is Nothing Then why = why & ", " & Failure("CreatePlanePerCurveAndPassPoint3")
            End If
        End If
    Else
        why = "trajectoire ou point de depart non selectionne"
    End If
    If p Is Nothing Then
        Note "plan normal a la trajectoire non cree (" & why & ") : plan par trois points a la place"
        Set p = ThreePointPlane(sx, sy, sz, ax, ay, az, bx, by, bz)
    Else
        gExpecting = False
    End If
    Set NormalPlane = p
End Function

Function SelectPathStart(path As Object, sx As Double, sy As Double, sz As Double, _
                         nx As Double, ny As Double, nz As Double) As Boolean
    On Error Resume Next
    Dim sk As Object
    Dim s(2) As Double
    Dim pts As Variant, segs As Variant
    Dim i As Long
    Dim pt As Object, seg As Object, found As Object, start As Object
    swModel.ClearSelection2 True
    Set sk = path.GetSpecificFeature2
    InSketch sk, sx, sy, sz, s
    pts = sk.GetSketchPoints2
    If Not IsEmpty(pts) Then
        For i = 0 To UBound(pts)
            Set pt = pts(i)
            If Abs(pt.X - s(0)) + Abs(pt.Y - s(1)) < 0.00001 Then Set start = pt
        Next i
    End If
    If Not start Is Nothing Then
        segs = sk.GetSketchSegments
        If Not IsEmpty(segs) Then
            For i = 0 To UBound(segs)
                Set seg = segs(i)
                If Not seg.ConstructionGeometry And found Is Nothing Then
                    If EndsAt(seg, s) Then Set found = seg
                End If
            Next i
        End If
    End If
    If found Is Nothing Then
        swModel.Extension.SelectByID2 "", "EXTSKETCHSEGMENT", nx / 1000#, ny / 1000#, nz / 1000#, True, 0, Nothing, 0
    Else
        found.Select4 True, Nothing
    End If
    If start Is Nothing Then
        swModel.Extension.SelectByID2 "", "EXTSKETCHPOINT", sx / 1000#, sy / 1000#, sz / 1000#, True, 1, Nothing, 0
    Else
        start.Select4 True, Nothing
        swModel.SelectionManager.SetSelectedObjectMark swModel.SelectionManager.GetSelectedObjectCount2(-1), 1, 0
    End If
    Err.Clear
    SelectPathStart = (swModel.SelectionManager.GetSelectedObjectCount2(-1) = 2)
End Function

Function EndsAt(seg As Object, s() As Double) As Boolean
    On Error Resume Next
    Dim a As Object, b As Object
    Dim p As Variant
    Set a = seg.GetStartPoint2
    Set b = seg.GetEndPoint2
    Err.Clear
    If Not a Is Nothing Then
        EndsAt = (Abs(a.X - s(0)) + Abs(a.Y - s(1)) < 0.00001) Or (Abs(b.X - s(0)) + Abs(b.Y - s(1)) < 0.00001)
    Else
        p = seg.GetPoints2
        If IsEmpty(p) Then Exit Function
        EndsAt = (Abs(p(0) - s(0)) + Abs(p(1) - s(1)) < 0.00001) Or _
                 (Abs(p(UBound(p) - 2) - s(0)) + Abs(p(UBound(p) - 1) - s(1)) < 0.00001)
    End If
End Function

Sub InSketch(sk As Object, x As Double, y As Double, z As Double, r() As Double)
    Dim m As Variant
    Dim px As Double, py As Double, pz As Double, sc As Double
    m = sk.ModelToSketchTransform.ArrayData
    sc = m(12)
    If sc = 0 Then sc = 1
    px = x / 1000#: py = y / 1000#: pz = z / 1000#
    r(0) = (px * m(0) + py * m(3) + pz * m(6)) * sc + m(9)
    r(1) = (px * m(1) + py * m(4) + pz * m(7)) * sc + m(10)
    r(2) = (px * m(2) + py * m(5) + pz * m(8)) * sc + m(11)
End Sub

' ---- esquisses ----

Sub SketchOpened(k As Long)
    Dim sk As Object
    Dim m As Variant
    Dim i As Long
    Dim d As Double
    Dim r(2) As Double
    Set sk = swSkMgr.ActiveSketch
    If sk Is Nothing Then
        Note "esquisse " & k & " non ouverte"
        Exit Sub
    End If
    Set gSk = New Collection
    Set gLast = Nothing
    gDimSkipped = 0
    Set gXform = sk.ModelToSketchTransform
    m = gXform.ArrayData
    For i = 0 To 12
        gM(i) = m(i)
    Next i
    If gM(12) = 0 Then gM(12) = 1
    gNormal(k, 0) = gM(2): gNormal(k, 1) = gM(5): gNormal(k, 2) = gM(8)
    If gExpecting Then
        gExpecting = False
        d = gM(2) * gExpect(0) + gM(5) * gExpect(1) + gM(8) * gExpect(2)
        If Abs(d) < 0.999 Then
            Note "esquisse " & k & " : plan mal oriente (normale attendue " & Format(gExpect(0), "0.###") & " ; " & _
                 Format(gExpect(1), "0.###") & " ; " & Format(gExpect(2), "0.###") & ", obtenue " & _
                 Format(gM(2), "0.###") & " ; " & Format(gM(5), "0.###") & " ; " & Format(gM(8), "0.###") & ")"
        End If
        TX gExpectAt(0), gExpectAt(1), gExpectAt(2), r
        If Abs(r(2)) > 0.00001 Then
            Note "esquisse " & k & " : point de depart a " & Format(Abs(r(2)) * 1000#, "0.###") & " mm du plan"
        End If
    End If
End Sub

Sub Expect(nx As Double, ny As Double, nz As Double, px As Double, py As Double, pz As Double)
    gExpect(0) = nx: gExpect(1) = ny: gExpect(2) = nz
    gExpectAt(0) = px: gExpectAt(1) = py: gExpectAt(2) = pz
    gExpecting = True
End Sub

Sub BeginSketch(k As Long, plane As Object)
    swModel.ClearSelection2 True
    If Not plane Is Nothing Then plane.Select2 False, 0
    swSkMgr.InsertSketch True
    SketchOpened k
End Sub

Sub BeginSketchOnFace(k As Long, fx As Double, fy As Double, fz As Double, x0 As Double, y0 As Double, z0 As Double, _
                      x1 As Double, y1 As Double, z1 As Double, x2 As Double, y2 As Double, z2 As Double)
    swModel.ClearSelection2 True
    If SelFace(fx, fy, fz) Then
        swSkMgr.InsertSketch True
        SketchOpened k
    Else
        Note "face d'esquisse introuvable : plan fixe a la place"
        BeginSketch k, ThreePointPlane(x0, y0, z0, x1, y1, z1, x2, y2, z2)
    End If
End Sub

Sub EndSketch(k As Long, name As String)
    Dim f As Object
    If gDimSkipped > 0 Then Note name & " : " & gDimSkipped & " cote(s) non creee(s)"
    swModel.ClearSelection2 True
    swSkMgr.InsertSketch True
    Set f = swModel.FeatureByPositionReverse(0)
    Set gFeat(k) = f
    If f Is Nothing Then
        Note name & " : esquisse non creee"
    Else
        f.Name = name
        gDone = gDone + 1
    End If
End Sub

' Point du modele (mm) dans le repere de l'esquisse ouverte (m), calcule a la main : passer des
' tableaux a l'utilitaire mathematique n'est pas fiable dans les macros .swb.
Sub TX(x As Double, y As Double, z As Double, r() As Double)
    Dim px As Double, py As Double, pz As Double
    px = x / 1000#: py = y / 1000#: pz = z / 1000#
    r(0) = (px * gM(0) + py * gM(3) + pz * gM(6)) * gM(12) + gM(9)
    r(1) = (px * gM(1) + py * gM(4) + pz * gM(7)) * gM(12) + gM(10)
    r(2) = (px * gM(2) + py * gM(5) + pz * gM(8)) * gM(12) + gM(11)
End Sub

Sub Construction(s As Object, flag As Boolean, Optional what As String = "")
    If s Is Nothing Then
        If swSkMgr.ActiveSketch Is Nothing Then
            Note "element d'esquisse non cree (aucune esquisse active) " & what
        Else
            Note "element d'esquisse non cree " & what
        End If
    ElseIf flag Then
        s.ConstructionGeometry = True
    End If
End Sub

Sub Direct(onOff As Boolean)
    swSkMgr.AddToDB = onOff
End Sub

Function Mm(p() As Double) As String
    Mm = Format(p(0) * 1000#, "0.###") & " ; " & Format(p(1) * 1000#, "0.###")
End Function

Sub SkPoint(x As Double, y As Double, z As Double)
    Dim a(2) As Double
    TX x, y, z, a
    Set gLast = swSkMgr.CreatePoint(a(0), a(1), 0)
    Construction gLast, False
End Sub

Function SkLine(ax As Double, ay As Double, az As Double, bx As Double, by As Double, bz As Double, cons As Boolean) As Object
    Dim a(2) As Double, b(2) As Double
    Dim s As Object
    TX ax, ay, az, a
    TX bx, by, bz, b
    Set s = swSkMgr.CreateLine(a(0), a(1), 0, b(0), b(1), 0)
    If s Is Nothing Then
        Direct True
        Set s = swSkMgr.CreateLine(a(0), a(1), 0, b(0), b(1), 0)
        Direct False
    End If
    Set gLast = s
    Construction s, cons, "(ligne " & Mm(a) & " -> " & Mm(b) & " mm)"
    Set SkLine = s
End Function

Sub SetAxis(k As Long, key As String, s As Object)
    If s Is Nothing Then Exit Sub
    gAxes.Add s, k & ":" & key
End Sub

Sub SkCircle(cx As Double, cy As Double, cz As Double, radius As Double, cons As Boolean)
    Dim c(2) As Double
    Dim s As Object
    TX cx, cy, cz, c
    Set s = swSkMgr.CreateCircleByRadius(c(0), c(1), 0, radius / 1000#)
    If s Is Nothing Then
        Direct True
        Set s = swSkMgr.CreateCircleByRadius(c(0), c(1), 0, radius / 1000#)
        Direct False
    End If
    Set gLast = s
    Construction s, cons, "(cercle " & Mm(c) & " mm)"
End Sub

Sub SkArc(ax As Double, ay As Double, az As Double, bx As Double, by As Double, bz As Double, _
          mx As Double, my As Double, mz As Double, cons As Boolean)
    Dim a(2) As Double, b(2) As Double, m(2) As Double
    Dim s As Object
    TX ax, ay, az, a
    TX bx, by, bz, b
    TX mx, my, mz, m
    Set s = swSkMgr.Create3PointArc(a(0), a(1), 0, b(0), b(1), 0, m(0), m(1), 0)
    If s Is Nothing Then
        Direct True
        Set s = swSkMgr.Create3PointArc(a(0), a(1), 0, b(0), b(1), 0, m(0), m(1), 0)
        Direct False
    End If
    Set gLast = s
    Construction s, cons, "(arc " & Mm(a) & " -> " & Mm(b) & " mm)"
End Sub

Sub SkEllipse(cx As Double, cy As Double, cz As Double, ax As Double, ay As Double, az As Double, _
              bx As Double, by As Double, bz As Double, cons As Boolean)
    Dim c(2) As Double, a(2) As Double, b(2) As Double
    Dim s As Object
    TX cx, cy, cz, c
    TX ax, ay, az, a
    TX bx, by, bz, b
    Set s = swSkMgr.CreateEllipse(c(0), c(1), 0, a(0), a(1), 0, b(0), b(1), 0)
    If s Is Nothing Then
        Direct True
        Set s = swSkMgr.CreateEllipse(c(0), c(1), 0, a(0), a(1), 0, b(0), b(1), 0)
        Direct False
    End If
    Construction s, cons, "(ellipse " & Mm(c) & " mm)"
End Sub

Sub Keep(key As String)
    On Error Resume Next
    If Not gLast Is Nothing Then gSk.Add gLast, key
    Err.Clear
    Set gLast = Nothing
End Sub

' ---- cotes ----

Sub DimStart()
    swModel.ClearSelection2 True
    gDimOk = True
End Sub

Sub DimSeg(key As String)
    On Error Resume Next
    Dim s As Object
    Set s = gSk(key)
    Err.Clear
    If s Is Nothing Then
        gDimOk = False
    ElseIf Not s.Select4(True, Nothing) Then
        gDimOk = False
    End If
End Sub

Sub DimPt(x As Double, y As Double, z As Double)
    On Error Resume Next
    Dim a(2) As Double
    Dim pts As Variant
    Dim i As Long
    Dim best As Object
    Dim bestD As Double, d As Double
    TX x, y, z, a
    bestD = 1E+30
    pts = swSkMgr.ActiveSketch.GetSketchPoints2
    If Not IsEmpty(pts) Then
        For i = 0 To UBound(pts)
            d = Abs(pts(i).X - a(0)) + Abs(pts(i).Y - a(1))
            If d < bestD Then
                bestD = d
                Set best = pts(i)
            End If
        Next i
    End If
    If Not best Is Nothing And bestD < 0.00001 Then
        If best.Select4(True, Nothing) Then Exit Sub
    End If
    If swModel.Extension.SelectByID2("", "EXTSKETCHPOINT", x / 1000#, y / 1000#, z / 1000#, True, 0, Nothing, 0) Then Exit Sub
    If swModel.Extension.SelectByID2("", "SKETCHPOINT", x / 1000#, y / 1000#, z / 1000#, True, 0, Nothing, 0) Then Exit Sub
    gDimOk = False
End Sub

Sub DimMake(kind As String, x As Double, y As Double, z As Double, value As Double, driven As Boolean, expr As String)
    On Error Resume Next
    Dim dd As Object
    Dim d As Object
    Dim v As Double
    If Not gDimOk Then
        gDimSkipped = gDimSkipped + 1
        swModel.ClearSelection2 True
        Exit Sub
    End If
    Select Case kind
        Case "horizontal"
            Set dd = swModel.AddHorizontalDimension2(x / 1000#, y / 1000#, z / 1000#)
        Case "vertical"
            Set dd = swModel.AddVerticalDimension2(x / 1000#, y / 1000#, z / 1000#)
        Case "radius"
            Set dd = swModel.AddRadialDimension2(x / 1000#, y / 1000#, z / 1000#)
        Case "diameter"
            Set dd = swModel.AddDiameterDimension2(x / 1000#, y / 1000#, z / 1000#)
        Case Else
            Set dd = swModel.AddDimension2(x / 1000#, y / 1000#, z / 1000#)
    End Select
    If Not dd Is Nothing Then Set d = dd.GetDimension2(0)
    If d Is Nothing Then
        gDimSkipped = gDimSkipped + 1
    ElseIf driven Then
        d.DrivenState = 1
    Else
        If kind = "angle" Then
            v = value * 3.14159265358979 / 180
        Else
            v = value / 1000#
        End If
        If Abs(d.SystemValue - v) > 0.0000001 Then
            If kind = "angle" And Abs(d.SystemValue - (3.14159265358979 - v)) < 0.000001 Then
                dd.SupplementaryAngle = True
            Else
                d.SetSystemValue3 v, 1, Nothing
            End If
        End If
        If expr <> "" Then Equate d, expr
    End If
    Err.Clear
    swModel.ClearSelection2 True
End Sub

Sub Equate(d As Object, expr As String)
    On Error Resume Next
    Dim r As Long
    r = swModel.GetEquationMgr.Add2(-1, Chr(34) & d.FullName & Chr(34) & " = " & expr, True)
    If Err.Number <> 0 Or r < 0 Then
        Err.Clear
        Note "equation non creee : " & d.FullName & " = " & expr
    End If
End Sub

' ---- splines ----

Sub SplineStart()
    gSplineCount = 0
    ReDim gSpline(0)
End Sub

Sub SplinePoint(x As Double, y As Double, z As Double)
    Dim a(2) As Double
    TX x, y, z, a
    ReDim Preserve gSpline(3 * gSplineCount + 2)
    gSpline(3 * gSplineCount) = a(0)
    gSpline(3 * gSplineCount + 1) = a(1)
    gSpline(3 * gSplineCount + 2) = 0
    gSplineCount = gSplineCount + 1
End Sub

Sub SplineEnd(cons As Boolean)
    On Error Resume Next
    Dim attempt As Long
    Dim s As Object
    Dim v As Variant
    Dim vs() As Variant
    Dim i As Long
    If gSplineCount < 2 Then Exit Sub
    ReDim vs(UBound(gSpline))
    For i = 0 To UBound(gSpline)
        vs(i) = gSpline(i)
    Next i
    ' Un tableau type passe tel quel n'arrive pas a SolidWorks dans les macros .swb.
    For attempt = 0 To 7
        Direct (attempt Mod 2 = 1)
        Select Case attempt \ 2
            Case 0
                v = gSpline
                Set s = swSkMgr.CreateSpline2((v), False)
            Case 1
                Set s = swSkMgr.CreateSpline2((gSpline), False)
            Case 2
                Set s = swSkMgr.CreateSpline2((vs), False)
            Case 3
                Set s = swSkMgr.CreateSpline((vs))
        End Select
        Err.Clear
        Direct False
        If Not s Is Nothing Then Exit For
    Next attempt
    If Not s Is Nothing Then
        If cons Then s.ConstructionGeometry = True
        Exit Sub
    End If
    Note "spline remplacee par une polyligne par ses " & gSplineCount & " points"
    For i = 0 To gSplineCount - 2
        Set s = swSkMgr.CreateLine(gSpline(3 * i), gSpline(3 * i + 1), 0, gSpline(3 * i + 3), gSpline(3 * i + 4), 0)
        If s Is Nothing Then
            Direct True
            Set s = swSkMgr.CreateLine(gSpline(3 * i), gSpline(3 * i + 1), 0, gSpline(3 * i + 3), gSpline(3 * i + 4), 0)
            Direct False
        End If
        Construction s, cons, "(segment de spline)"
    Next i
End Sub

' ---- extrusions, balayages, spires ----

Sub MakeExtrude(name As String, k As Long, depth As Double, dx As Double, dy As Double, dz As Double, _
                symmetric As Boolean, op As String, Optional depth2 As Double = 0)
    On Error Resume Next
    Dim f As Object
    Dim flip As Boolean, oneSide As Boolean
    Dim endCond As Long
    Dim d As Double, d2 As Double, t As Double
    If gFeat(k) Is Nothing Then
        Note name & " : esquisse absente"
        Exit Sub
    End If
    flip = (gNormal(k, 0) * dx + gNormal(k, 1) * dy + gNormal(k, 2) * dz) < 0
    endCond = 0
    If symmetric Then
        endCond = 6
        flip = False
    End If
    d = depth / 1000#
    d2 = d
    oneSide = True
    If depth2 > 0 Then
        oneSide = False
        d2 = depth2 / 1000#
        If flip Then
            t = d: d = d2: d2 = t
        End If
        flip = False
    End If
    If op = "intersect" Then
        Note name & " : intersection non reprise (enlevement a la place)"
        op = "cut"
    End If
    swModel.ClearSelection2 True
    gFeat(k).Select2 False, 0
    If op = "join" Or op = "new" Then
        Set f = swFeatMgr.FeatureExtrusion2(oneSide, flip, False, endCond, 0, d, d2, False, False, False, False, _
            0.0174532925199433, 0.0174532925199433, False, False, False, False, True, True, True, 0, 0, False)
        If f Is Nothing Then
            Err.Clear
            swModel.ClearSelection2 True
            gFeat(k).Select2 False, 0
            Set f = swFeatMgr.FeatureExtrusion3(oneSide, flip, False, endCond, 0, d, d2, False, False, False, False, _
                0.0174532925199433, 0.0174532925199433, False, False, False, False, True, True, True, 0, 0, False)
        End If
    Else
        Set f = swFeatMgr.FeatureCut4(oneSide, flip, False, endCond, 0, d, d2, False, False, False, False, _
            0.0174532925199433, 0.0174532925199433, False, False, False, False, False, True, True, True, True, False, _
            0, 0, False, False)
        If f Is Nothing Then
            Err.Clear
            swModel.ClearSelection2 True
            gFeat(k).Select2 False, 0
            Set f = swFeatMgr.FeatureCut3(oneSide, flip, False, endCond, 0, d, d2, False, False, False, False, _
                0.0174532925199433, 0.0174532925199433, False, False, False, False, False, True, True, True, True, _
                False, 0, 0, False)
        End If
    End If
    Err.Clear
    Done name, f
End Sub

Sub MakeSweep(name As String, k As Long, path As Long, op As String)
    If gFeat(k) Is Nothing Or gFeat(path) Is Nothing Then
        Note name & " : esquisse de section ou de trajectoire absente"
        Exit Sub
    End If
    SweepAlong name, gFeat(k), gFeat(path), op
End Sub

Sub SweepAlong(name As String, profile As Object, route As Object, op As String)
    On Error Resume Next
    Dim f As Object
    Dim merge As Boolean
    Dim why As String
    If op = "intersect" Then
        Note name & " : intersection non reprise (enlevement a la place)"
        op = "cut"
    End If
    merge = (op = "join")
    If op = "join" Or op = "new" Then
        SweepSelect profile, route
        Set f = swFeatMgr.InsertProtrusionSwept4(False, False, 0, False, False, 0, 0, False, 0, 0, 0, 0, merge, True, _
            True, 0, True, False, 0, 0)
        If f Is Nothing Then
            why = Failure("InsertProtrusionSwept4")
            SweepSelect profile, route
            Set f = swFeatMgr.InsertProtrusionSwept3(False, False, 0, False, False, 0, 0, False, 0, 0, 0, 0, merge, _
                True, True, 0, True)
            If f Is Nothing Then why = why & ", " & Failure("InsertProtrusionSwept3")
        End If
    Else
        SweepSelect profile, route
        Set f = swFeatMgr.InsertCutSwept5(False, False, 0, False, False, 0, 0, False, 0, 0, 0, 0, True, True, 0, _
            True, True, True, False, False, 0, 0)
        If f Is Nothing Then
            why = Failure("InsertCutSwept5")
            SweepSelect profile, route
            Set f = swFeatMgr.InsertCutSwept4(False, False, 0, False, False, 0, 0, False, 0, 0, 0, 0, True, True, 0, _
                True, True, True, False)
            If f Is Nothing Then why = why & ", " & Failure("InsertCutSwept4")
        End If
    End If
    If f Is Nothing Then
        Note name & " : balayage refuse (" & why & ")"
        Exit Sub
    End If
    Done name, f
End Sub

Sub SweepSelect(profile As Object, route As Object)
    On Error Resume Next
    swModel.ClearSelection2 True
    profile.Select2 True, 1
    route.Select2 True, 4
    Err.Clear
    If swModel.SelectionManager.GetSelectedObjectCount2(-1) < 2 Then
        Note "balayage : section ou trajectoire non selectionnee"
    End If
End Sub

Sub MakeCoil(name As String, k As Long, sec As Long, ax As Double, ay As Double, az As Double, pitch As Double, _
             turns As Double, taper As Double, clockwise As Boolean, size As Double, op As String)
    On Error Resume Next
    Dim attempt As Long
    Dim before As Object, helix As Object
    Dim seg As Variant
    Dim crv As Object
    Dim params As Variant
    Dim s(2) As Double, e(2) As Double, t(2) As Double, u(2) As Double, v(2) As Double
    Dim ev As Variant
    Dim len1 As Double
    Dim tStart As Double
    Dim reverse As Boolean
    Dim sk As Object
    If gFeat(k) Is Nothing Then
        Note name & " : esquisse de l'helice absente"
        Exit Sub
    End If
    For attempt = 0 To 1
        reverse = (attempt = 1)
        Set before = swModel.FeatureByPositionReverse(0)
        swModel.ClearSelection2 True
        gFeat(k).Select2 False, 0
        swModel.InsertHelix reverse, clockwise, Abs(taper) > 0.000001, taper > 0, 1, pitch * turns / 1000#, _
            pitch / 1000#, turns, Abs(taper) * 3.14159265358979 / 180, 0
        If Err.Number <> 0 Then Note name & " : " & Failure("InsertHelix")
        Set helix = swModel.FeatureByPositionReverse(0)
        If helix Is Nothing Or helix Is before Then
            Note name & " : helice non creee"
            Exit Sub
        End If
        helix.Name = name & " (helice)"
        Set crv = Nothing
        seg = helix.GetSpecificFeature2.GetCurves
        If Not IsEmpty(seg) Then Set crv = seg(0)
        If crv Is Nothing Then
            Note name & " : depart de l'helice illisible"
            Exit Sub
        End If
        params = crv.GetCurveParams3
        If IsEmpty(params) Then
            Note name & " : depart de l'helice illisible"
            Exit Sub
        End If
        s(0) = params.StartPoint(0): s(1) = params.StartPoint(1): s(2) = params.StartPoint(2)
        e(0) = params.EndPoint(0): e(1) = params.EndPoint(1): e(2) = params.EndPoint(2)
        If (e(0) - s(0)) * ax + (e(1) - s(1)) * ay + (e(2) - s(2)) * az >= 0 Or attempt = 1 Then Exit For
        helix.Select2 False, 0
        swModel.EditDelete
    Next attempt
    tStart = params.UMinValue
    ev = crv.Evaluate2(tStart, 1)
    If IsEmpty(ev) Then
        Note name & " : tangente de l'helice illisible"
        Exit Sub
    End If
    If Abs(ev(0) - s(0)) + Abs(ev(1) - s(1)) + Abs(ev(2) - s(2)) > 0.000001 Then
        tStart = params.UMaxValue
        ev = crv.Evaluate2(tStart, 1)
    End If
    t(0) = ev(3): t(1) = ev(4): t(2) = ev(5)
    len1 = Sqr(t(0) * t(0) + t(1) * t(1) + t(2) * t(2))
    If len1 < 1E-12 Then
        Note name & " : tangente de l'helice nulle"
        Exit Sub
    End If
    t(0) = t(0) / len1: t(1) = t(1) / len1: t(2) = t(2) / len1
    If Abs(t(2)) < 0.9 Then
        u(0) = -t(1): u(1) = t(0): u(2) = 0
    Else
        u(0) = 0: u(1) = -t(2): u(2) = t(1)
    End If
    len1 = Sqr(u(0) * u(0) + u(1) * u(1) + u(2) * u(2))
    u(0) = u(0) / len1: u(1) = u(1) / len1: u(2) = u(2) / len1
    v(0) = t(1) * u(2) - t(2) * u(1): v(1) = t(2) * u(0) - t(0) * u(2): v(2) = t(0) * u(1) - t(1) * u(0)
    s(0) = s(0) * 1000#: s(1) = s(1) * 1000#: s(2) = s(2) * 1000#
    Expect t(0), t(1), t(2), s(0), s(1), s(2)
    BeginSketch sec, ThreePointPlane(s(0), s(1), s(2), s(0) + 10 * u(0), s(1) + 10 * u(1), s(2) + 10 * u(2), _
        s(0) + 10 * v(0), s(1) + 10 * v(1), s(2) + 10 * v(2))
    SkCircle s(0), s(1), s(2), size / 2, False
    EndSketch sec, name & " (section)"
    If gFeat(sec) Is Nothing Then Exit Sub
    SweepAlong name, gFeat(sec), helix, op
End Sub

Sub MakeSplit(name As String, plane As Object, drop As Boolean, px As Double, py As Double, pz As Double)
    On Error Resume Next
    Dim bodies As Variant
    Dim f As Object
    If plane Is Nothing Then
        Note name & " : plan de scission absent"
        Exit Sub
    End If
    swModel.ClearSelection2 True
    plane.Select2 False, 0
    bodies = swFeatMgr.PreSplitBody
    If IsEmpty(bodies) Then
        Note name & " : le plan ne coupe aucun corps"
        Exit Sub
    End If
    Set f = swFeatMgr.PostSplitBody(bodies, False, Empty, Empty)
    If f Is Nothing Then
        Err.Clear
        Set f = swFeatMgr.PostSplitBody(bodies, False, Nothing, Nothing)
    End If
    Err.Clear
    Done name, f
    If drop And Not f Is Nothing Then
        swModel.ClearSelection2 True
        If SelBody(px, py, pz) Then MakeDeleteBody name & " (cote retire)"
    End If
End Sub

' ---- recherche des objets les plus proches ----

Function Pt(x As Double, y As Double, z As Double) As String
    Pt = Format(x, "0.###") & " ; " & Format(y, "0.###") & " ; " & Format(z, "0.###") & " mm"
End Function

Function GapTo(ent As Object, x As Double, y As Double, z As Double) As Double
    On Error Resume Next
    Dim c As Variant
    GapTo = 1E+30
    c = ent.GetClosestPointOn(x, y, z)
    Err.Clear
    If IsEmpty(c) Then Exit Function
    GapTo = Sqr((c(0) - x) ^ 2 + (c(1) - y) ^ 2 + (c(2) - z) ^ 2)
End Function

Function NearestBody(x As Double, y As Double, z As Double, gap As Double) As Object
    Dim bodies As Variant, faces As Variant
    Dim i As Long, j As Long
    Dim b As Object, f As Object
    Dim d As Double
    gap = 1E+30
    bodies = swModel.GetBodies2(0, True)
    If IsEmpty(bodies) Then Exit Function
    For i = 0 To UBound(bodies)
        Set b = bodies(i)
        faces = b.GetFaces
        If Not IsEmpty(faces) Then
            For j = 0 To UBound(faces)
                Set f = faces(j)
                d = GapTo(f, x, y, z)
                If d < gap Then
                    gap = d
                    Set NearestBody = b
                End If
            Next j
        End If
    Next i
End Function

Function NearestFace(x As Double, y As Double, z As Double, gap As Double) As Object
    Dim bodies As Variant, faces As Variant
    Dim i As Long, j As Long
    Dim b As Object, f As Object
    Dim d As Double
    gap = 1E+30
    bodies = swModel.GetBodies2(0, True)
    If IsEmpty(bodies) Then Exit Function
    For i = 0 To UBound(bodies)
        Set b = bodies(i)
        faces = b.GetFaces
        If Not IsEmpty(faces) Then
            For j = 0 To UBound(faces)
                Set f = faces(j)
                d = GapTo(f, x, y, z)
                If d < gap Then
                    gap = d
                    Set NearestFace = f
                End If
            Next j
        End If
    Next i
End Function

Function NearestEdge(x As Double, y As Double, z As Double, gap As Double) As Object
    Dim bodies As Variant, edges As Variant
    Dim i As Long, j As Long
    Dim b As Object, e As Object
    Dim d As Double
    gap = 1E+30
    bodies = swModel.GetBodies2(0, True)
    If IsEmpty(bodies) Then Exit Function
    For i = 0 To UBound(bodies)
        Set b = bodies(i)
        edges = b.GetEdges
        If Not IsEmpty(edges) Then
            For j = 0 To UBound(edges)
                Set e = edges(j)
                d = GapTo(e, x, y, z)
                If d < gap Then
                    gap = d
                    Set NearestEdge = e
                End If
            Next j
        End If
    Next i
End Function

' ---- corps ----

Function SelBody(x As Double, y As Double, z As Double) As Boolean
    On Error Resume Next
    Dim b As Object
    Dim gap As Double
    Dim data As Object
    Set b = NearestBody(x / 1000#, y / 1000#, z / 1000#, gap)
    If b Is Nothing Then
        Note "corps introuvable en " & Pt(x, y, z)
        Exit Function
    End If
    If gap > 0.001 Then Note "corps le plus proche a " & Format(gap * 1000#, "0.###") & " mm du point " & Pt(x, y, z)
    Set data = swModel.SelectionManager.CreateSelectData
    data.Mark = 0
    SelBody = b.Select2(True, data)
    Err.Clear
    If Not SelBody Then Note "corps non selectionne en " & Pt(x, y, z)
End Function

Sub MakeDeleteBody(name As String)
    On Error Resume Next
    Dim f As Object
    Set f = swFeatMgr.InsertDeleteBody2(False)
    If f Is Nothing Then
        Err.Clear
        Set f = swFeatMgr.InsertDeleteBody
    End If
    Err.Clear
    Done name, f
End Sub

Sub MakeMove(name As String, tx0 As Double, ty0 As Double, tz0 As Double, ox As Double, oy As Double, oz As Double, _
             ax As Double, ay As Double, az As Double, angle As Double, copy As Boolean, targeted As Boolean)
    On Error Resume Next
    Dim objs() As Object
    Dim n As Long, i As Long, attempt As Long
    Dim rx As Double, ry As Double, rz As Double, a As Double
    Dim f As Object
    Dim why As String
    Dim bodies As Variant
    Dim data As Object
    If targeted Then
        n = swModel.SelectionManager.GetSelectedObjectCount2(-1)
        If n = 0 Then
            Note name & " : corps vise introuvable, deplacement non fait"
            Exit Sub
        End If
        ReDim objs(n - 1)
        For i = 1 To n
            Set objs(i - 1) = swModel.SelectionManager.GetSelectedObject6(i, -1)
        Next i
    Else
        bodies = swModel.GetBodies2(0, True)
        If IsEmpty(bodies) Then
            Note name & " : aucun corps a deplacer"
            Exit Sub
        End If
        n = UBound(bodies) + 1
        ReDim objs(n - 1)
        For i = 0 To n - 1
            Set objs(i) = bodies(i)
        Next i
    End If
    ' SolidWorks ne tourne qu'autour d'axes paralleles a X, Y ou Z.
    If Abs(angle) > 0.000001 Then
        a = angle * 3.14159265358979 / 180
        If Abs(Abs(ax) - 1) < 0.000001 Then
            rx = a * Sgn(ax)
        ElseIf Abs(Abs(ay) - 1) < 0.000001 Then
            ry = a * Sgn(ay)
        ElseIf Abs(Abs(az) - 1) < 0.000001 Then
            rz = a * Sgn(az)
        Else
            Note name & " : rotation autour d'un axe incline non reprise"
        End If
    End If
    For attempt = 1 To 0 Step -1
        swModel.ClearSelection2 True
        Set data = swModel.SelectionManager.CreateSelectData
        data.Mark = attempt
        For i = 0 To n - 1
            objs(i).Select2 True, data
        Next i
        Set f = swFeatMgr.InsertMoveCopyBody2(tx0 / 1000#, ty0 / 1000#, tz0 / 1000#, 0, ox / 1000#, oy / 1000#, _
            oz / 1000#, rx, ry, rz, copy, 1)
        If Not f Is Nothing Then Exit For
        why = why & " " & Failure("InsertMoveCopyBody2 marque " & attempt)
    Next attempt
    If f Is Nothing Then
        Note name & " :" & why
        Exit Sub
    End If
    Done name, f
End Sub

Sub MakeRevolve(name As String, k As Long, axisKey As String, angle As Double, op As String)
    On Error Resume Next
    Dim axis As Object
    Dim f As Object
    Dim cut As Boolean
    Dim data As Object
    If gFeat(k) Is Nothing Then
        Note name & " : esquisse absente"
        Exit Sub
    End If
    Set axis = gAxes(k & ":" & axisKey)
    Err.Clear
    cut = Not (op = "join" Or op = "new")
    swModel.ClearSelection2 True
    gFeat(k).Select2 False, 0
    If Not axis Is Nothing Then
        Set data = swModel.SelectionManager.CreateSelectData
        data.Mark = 4
        axis.Select4 True, data
    End If
    Set f = swFeatMgr.FeatureRevolve2(True, True, False, cut, False, False, 0, 0, angle * 3.14159265358979 / 180, 0, _
        False, False, 0.01, 0.01, 0, 0, 0, True, True, True)
    Err.Clear
    Done name, f
End Sub

' ---- aretes et faces ----

Sub SelEdge(x As Double, y As Double, z As Double)
    On Error Resume Next
    Dim e As Object
    Dim gap As Double
    Dim data As Object
    Set e = NearestEdge(x / 1000#, y / 1000#, z / 1000#, gap)
    If Not e Is Nothing Then
        If gap > 0.001 Then Note "arete la plus proche a " & Format(gap * 1000#, "0.###") & " mm du point " & Pt(x, y, z)
        Set data = swModel.SelectionManager.CreateSelectData
        data.Mark = 1
        If e.Select4(True, data) Then Exit Sub
    End If
    Err.Clear
    If Not swModel.Extension.SelectByID2("", "EDGE", x / 1000#, y / 1000#, z / 1000#, True, 1, Nothing, 0) Then
        Note "arete introuvable en " & Pt(x, y, z)
    End If
End Sub

Sub SelAllEdges()
    On Error Resume Next
    Dim bodies As Variant, edges As Variant
    Dim i As Long, j As Long, n As Long
    Dim all() As Object
    Dim data As Object
    bodies = swModel.GetBodies2(0, True)
    If IsEmpty(bodies) Then Exit Sub
    For i = 0 To UBound(bodies)
        edges = bodies(i).GetEdges
        If Not IsEmpty(edges) Then
            For j = 0 To UBound(edges)
                ReDim Preserve all(n)
                Set all(n) = edges(j)
                n = n + 1
            Next j
        End If
    Next i
    If n = 0 Then Exit Sub
    Set data = swModel.SelectionManager.CreateSelectData
    data.Mark = 1
    swModel.Extension.MultiSelect2 all, True, data
End Sub

Function SelFace(x As Double, y As Double, z As Double) As Boolean
    On Error Resume Next
    Dim f As Object
    Dim gap As Double
    Dim data As Object
    Set f = NearestFace(x / 1000#, y / 1000#, z / 1000#, gap)
    If Not f Is Nothing Then
        If gap > 0.001 Then Note "face la plus proche a " & Format(gap * 1000#, "0.###") & " mm du point " & Pt(x, y, z)
        Set data = swModel.SelectionManager.CreateSelectData
        data.Mark = 0
        If f.Select4(True, data) Then
            SelFace = True
            Exit Function
        End If
    End If
    Err.Clear
    SelFace = swModel.Extension.SelectByID2("", "FACE", x / 1000#, y / 1000#, z / 1000#, True, 0, Nothing, 0)
    If Not SelFace Then Note "face introuvable en " & Pt(x, y, z)
End Function

' ---- conges, chanfreins, coques ----

Sub MakeFillet(name As String, r As Double)
    On Error Resume Next
    Dim f As Object
    Set f = swFeatMgr.FeatureFillet3(195, r / 1000#, 0.01, 0, 0, 0, 0, Empty, Empty, Empty, Empty, Empty, Empty, Empty)
    Err.Clear
    Done name, f
End Sub

Sub MakeChamfer(name As String, d As Double)
    On Error Resume Next
    Dim f As Object
    Set f = swFeatMgr.InsertFeatureChamfer(4, 1, d / 1000#, 0.785398163397448, 0, 0, 0, 0)
    Err.Clear
    Done name, f
End Sub

Sub MakeShell(name As String, t As Double)
    On Error Resume Next
    Dim before As Object, f As Object
    Set before = swModel.FeatureByPositionReverse(0)
    swModel.InsertFeatureShell t / 1000#, False
    Err.Clear
    Set f = swModel.FeatureByPositionReverse(0)
    If f Is before Then Set f = Nothing
    Done name, f
End Sub
