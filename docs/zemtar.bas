Attribute VB_Name = "ZemtarFrames"
' ZemtarFrames: edits the selected frame of a document with the ZEMTAR frame
' dialog, from a word processor's macro (VBA 6 or 7, 32-bit or 64-bit).
'
' Install (README.txt says the same): put ZEMTAR.DLL, ZEMTAR.HLP and
' ZEMTAR.cnt in the folder %LOCALAPPDATA%\ZEMTAR (for example
' C:\Users\you\AppData\Local\ZEMTAR). The dialog writes its settings file
' ZEMTAR.INI beside the DLL, so the folder must be one the user can write to.
' A 32-bit word processor needs the DLL of ZEMTAR-1.0-win32.zip, a 64-bit one
' that of ZEMTAR-1.0-win64.zip, whatever the Windows. Import this file in the
' macro editor (File > Import File) and run FormatFrameWithZemtar.
'
' Finding the DLL: a Declare names a file, not a path, and Windows looks for
' it beside the program and in the system's folders only. EnsureZemtarLoaded
' loads ZEMTAR.DLL from ZemtarFolder by its full path before the first call;
' each Declare then finds the module already loaded under that name. Change
' ZemtarFolder if the files lie elsewhere.
'
' The host's frame calls: how a macro reads and changes the selected frame
' differs from one word processor to the next and is not known here. Every
' such call is in the one section marked "HOST FRAME CALLS" below; as
' shipped, that section keeps one sample frame of its own in this module, so
' that the whole round trip (settings in, the dialog, settings out, the
' result acted on) runs as it is. Replace the bodies of those procedures with
' your word processor's calls; nothing else needs to change.
'
' Small numbers are 16-bit integers, texts are zero-terminated ANSI strings,
' and ODZEMTARPARAMSOUT fills 14 buffers of 8 bytes each. Measures go in as
' the word processor writes them ("3.81 cm", "1.5""", "Auto") and come back
' as numbers without a unit mark, in the unit of the unit code.
Option Explicit

' Empty: %LOCALAPPDATA%\ZEMTAR. Otherwise the folder that holds ZEMTAR.DLL.
Private Const ZemtarFolder As String = ""

#If VBA7 Then
Private Declare PtrSafe Function LoadLibraryW Lib "kernel32" (ByVal FileName As LongPtr) As LongPtr
Private Declare PtrSafe Function GetModuleHandleW Lib "kernel32" (ByVal ModuleName As LongPtr) As LongPtr
Private Declare PtrSafe Function WDAUTOOPEN Lib "ZEMTAR.DLL" (ByVal Unused As Integer) As Byte
Private Declare PtrSafe Sub WDAUTOREMOVE Lib "ZEMTAR.DLL" ()
Private Declare PtrSafe Sub ODZEMTARPARAMSIN Lib "ZEMTAR.DLL" (ByVal UnitCode As Integer, _
    ByVal Wrap As Integer, ByVal WidthRule As Integer, ByVal Width As String, _
    ByVal HeightRule As Integer, ByVal Height As String, ByVal HorzPos As String, _
    ByVal HorzRel As Integer, ByVal HorzGap As String, ByVal VertPos As String, _
    ByVal VertRel As Integer, ByVal VertGap As String, ByVal MoveWithText As Integer, _
    ByVal LockAnchor As Integer)
Private Declare PtrSafe Function ODZEMTARDLG Lib "ZEMTAR.DLL" (ByVal KeepEditor As Integer) As Integer
Private Declare PtrSafe Sub ODZEMTARPARAMSOUT Lib "ZEMTAR.DLL" (ByVal Wrap As String, _
    ByVal WidthRule As String, ByVal Width As String, ByVal HeightRule As String, _
    ByVal Height As String, ByVal HorzPos As String, ByVal HorzRel As String, _
    ByVal HorzGap As String, ByVal VertPos As String, ByVal VertRel As String, _
    ByVal VertGap As String, ByVal MoveWithText As String, ByVal LockAnchor As String, _
    ByVal MarksState As String)
#Else
Private Declare Function LoadLibraryW Lib "kernel32" (ByVal FileName As Long) As Long
Private Declare Function GetModuleHandleW Lib "kernel32" (ByVal ModuleName As Long) As Long
Private Declare Function WDAUTOOPEN Lib "ZEMTAR.DLL" (ByVal Unused As Integer) As Byte
Private Declare Sub WDAUTOREMOVE Lib "ZEMTAR.DLL" ()
Private Declare Sub ODZEMTARPARAMSIN Lib "ZEMTAR.DLL" (ByVal UnitCode As Integer, _
    ByVal Wrap As Integer, ByVal WidthRule As Integer, ByVal Width As String, _
    ByVal HeightRule As Integer, ByVal Height As String, ByVal HorzPos As String, _
    ByVal HorzRel As Integer, ByVal HorzGap As String, ByVal VertPos As String, _
    ByVal VertRel As Integer, ByVal VertGap As String, ByVal MoveWithText As Integer, _
    ByVal LockAnchor As Integer)
Private Declare Function ODZEMTARDLG Lib "ZEMTAR.DLL" (ByVal KeepEditor As Integer) As Integer
Private Declare Sub ODZEMTARPARAMSOUT Lib "ZEMTAR.DLL" (ByVal Wrap As String, _
    ByVal WidthRule As String, ByVal Width As String, ByVal HeightRule As String, _
    ByVal Height As String, ByVal HorzPos As String, ByVal HorzRel As String, _
    ByVal HorzGap As String, ByVal VertPos As String, ByVal VertRel As String, _
    ByVal VertGap As String, ByVal MoveWithText As String, ByVal LockAnchor As String, _
    ByVal MarksState As String)
#End If

Private Const ResultApply = 1, ResultExit = 2, ResultRemove = 3
Private Const ResultPrevFrame = 101, ResultNextFrame = 102

' One frame's settings, as the dialog's exports take them.
Private Type TFrameSettings
    Wrap As Integer          ' 0 no, 1 yes
    WidthRule As Integer     ' 0 Auto, 1 Exactly
    Width As String
    HeightRule As Integer    ' 0 Auto, 1 At Least, 2 Exactly
    Height As String
    HorzPos As String        ' Left, Right, Center, Inside, Outside or a distance
    HorzRel As Integer       ' 0 margin, 1 page, 2 column
    HorzGap As String
    VertPos As String        ' Top, Bottom, Center or a distance
    VertRel As Integer       ' 0 margin, 1 page, 2 paragraph
    VertGap As String
    MoveWithText As Integer  ' 0 no, 1 yes
    LockAnchor As Integer    ' 0 no, 1 yes
End Type

' ===================== HOST FRAME CALLS =====================
' The only place that knows the word processor. As shipped it keeps one
' sample frame in this module; replace each body with your host's calls.

Private SampleFrame As TFrameSettings, SampleState As Integer ' 0 not made, 1 there, 2 removed
Private SampleMarks As Boolean

' The unit the document measures in: 0 inches, 1 centimetres, 2 points, 3 picas.
Private Function HostUnitCode() As Integer
    HostUnitCode = 1
End Function

' Reads the selected frame; False when no frame is selected.
Private Function HostReadFrame(Frame As TFrameSettings) As Boolean
    If SampleState = 0 Then
        With SampleFrame
            .Wrap = 1: .WidthRule = 1: .Width = "3.81 cm"
            .HeightRule = 0: .Height = "Auto"
            .HorzPos = "Center": .HorzRel = 0: .HorzGap = "0.32 cm"
            .VertPos = "Top": .VertRel = 2: .VertGap = "0 cm"
            .MoveWithText = 1: .LockAnchor = 0
        End With
        SampleState = 1
    End If
    If SampleState <> 1 Then Exit Function
    Frame = SampleFrame
    HostReadFrame = True
End Function

' Writes the settings into the selected frame. Measures come without a unit
' mark, in the unit of HostUnitCode.
Private Sub HostWriteFrame(Frame As TFrameSettings)
    With Frame
        .Width = WithUnitMark(.Width): .Height = WithUnitMark(.Height)
        .HorzPos = WithUnitMark(.HorzPos): .HorzGap = WithUnitMark(.HorzGap)
        .VertPos = WithUnitMark(.VertPos): .VertGap = WithUnitMark(.VertGap)
    End With
    SampleFrame = Frame
    Debug.Print "frame: width " & Frame.Width & ", height " & Frame.Height & _
        ", horizontal " & Frame.HorzPos & ", vertical " & Frame.VertPos
End Sub

' Removes the selected frame (the user has confirmed it).
Private Sub HostRemoveFrame()
    SampleState = 2
    Debug.Print "frame removed"
End Sub

' Selects the previous (Step -1) or next (Step 1) frame; False when there is none.
Private Function HostSelectFrame(ByVal Step As Integer) As Boolean
    HostSelectFrame = False
End Function

' Shows or hides the document's text marks.
Private Sub HostShowTextMarks(ByVal Show As Boolean)
    SampleMarks = Show
End Sub
' =================== END OF HOST FRAME CALLS ===================

' A number the dialog handed back, with the mark of the host's unit; a
' word such as "Left" stays as it is.
Private Function WithUnitMark(ByVal Text As String) As String
    Dim I As Integer, Marks As Variant
    Text = LTrim$(Text)
    WithUnitMark = Text
    If Text = "" Then Exit Function
    For I = 1 To Len(Text)
        If InStr("0123456789.-", Mid$(Text, I, 1)) = 0 Then Exit Function
    Next I
    Marks = Array("""", " cm", " pt", " pi")
    WithUnitMark = Text & Marks(HostUnitCode())
End Function

' Loads ZEMTAR.DLL from its folder once, so that every Declare finds it.
Private Function EnsureZemtarLoaded() As Boolean
    Dim Folder As String, Path As String
    If GetModuleHandleW(StrPtr("ZEMTAR.DLL")) <> 0 Then
        EnsureZemtarLoaded = True
        Exit Function
    End If
    Folder = ZemtarFolder
    If Folder = "" Then Folder = Environ$("LOCALAPPDATA") & "\ZEMTAR"
    Path = Folder & "\ZEMTAR.DLL"
    If LoadLibraryW(StrPtr(Path)) = 0 Then
        MsgBox "ZEMTAR.DLL could not be loaded from " & Path & " (error " & Err.LastDllError & _
            "). Put the DLL of the ZIP that matches this program's bitness there.", vbExclamation
        Exit Function
    End If
    EnsureZemtarLoaded = True
End Function

' The text up to its terminating zero.
Private Function FromBuffer(ByVal Buffer As String) As String
    Dim Zero As Long
    Zero = InStr(Buffer, Chr$(0))
    If Zero > 0 Then FromBuffer = Left$(Buffer, Zero - 1) Else FromBuffer = Buffer
End Function

' Edits the selected frame with the dialog until the user leaves.
Public Sub FormatFrameWithZemtar()
    Dim F As TFrameSettings
    Dim Out(1 To 14) As String, I As Integer, Result As Integer, Keep As Integer

    If Not EnsureZemtarLoaded() Then Exit Sub
    If Not HostReadFrame(F) Then
        MsgBox "Select a frame first.", vbInformation
        Exit Sub
    End If
    WDAUTOOPEN 0
    Keep = 0
    Do
        ODZEMTARPARAMSIN HostUnitCode(), F.Wrap, F.WidthRule, F.Width, F.HeightRule, F.Height, _
            F.HorzPos, F.HorzRel, F.HorzGap, F.VertPos, F.VertRel, F.VertGap, F.MoveWithText, F.LockAnchor
        Result = ODZEMTARDLG(Keep)
        For I = 1 To 14
            Out(I) = String$(8, Chr$(0))
        Next I
        ODZEMTARPARAMSOUT Out(1), Out(2), Out(3), Out(4), Out(5), Out(6), Out(7), _
            Out(8), Out(9), Out(10), Out(11), Out(12), Out(13), Out(14)
        For I = 1 To 14
            Out(I) = FromBuffer(Out(I))
        Next I
        HostShowTextMarks (Out(14) = "1")
        Keep = 0
        Select Case Result
        Case ResultApply
            With F
                .Wrap = Val(Out(1)): .WidthRule = Val(Out(2)): .Width = Out(3)
                .HeightRule = Val(Out(4)): .Height = Out(5)
                .HorzPos = Out(6): .HorzRel = Val(Out(7)): .HorzGap = Out(8)
                .VertPos = Out(9): .VertRel = Val(Out(10)): .VertGap = Out(11)
                .MoveWithText = Val(Out(12)): .LockAnchor = Val(Out(13))
            End With
            HostWriteFrame F
            ' The dialog shows the same frame again, the number editor kept.
            Keep = 1
            If Not HostReadFrame(F) Then Exit Do
        Case ResultRemove
            HostRemoveFrame
            If Not HostReadFrame(F) Then Exit Do
        Case ResultPrevFrame, ResultNextFrame
            If HostSelectFrame(IIf(Result = ResultPrevFrame, -1, 1)) Then
                If Not HostReadFrame(F) Then Exit Do
            End If
        Case Else
            Exit Do
        End Select
    Loop
    WDAUTOREMOVE
End Sub
