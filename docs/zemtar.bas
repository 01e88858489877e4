' ZEMTAR.DLL from a word processor's macro.
'
' Put ZEMTAR.DLL in a folder of its own, with ZEMTAR.HLP beside it; the dialog
' keeps ZEMTAR.INI there too. The 32-bit DLL serves 32-bit hosts, the 64-bit DLL
' 64-bit hosts. Small numbers are 16-bit integers, texts are zero-terminated
' ANSI strings, and ODZEMTARPARAMSOUT fills 14 buffers of 8 bytes each.

#If VBA7 Then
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

' The text up to its terminating zero.
Private Function FromBuffer(ByVal Buffer As String) As String
    Dim Zero As Long
    Zero = InStr(Buffer, Chr$(0))
    If Zero > 0 Then FromBuffer = Left$(Buffer, Zero - 1) Else FromBuffer = Buffer
End Function

' Edits the selected frame with the dialog until the user leaves. The host's
' own frame calls are left as comments: read the selected frame's settings
' into the variables below, and write them back where the result asks.
Public Sub FormatFrameWithZemtar()
    Dim UnitCode As Integer, Wrap As Integer, WidthRule As Integer, HeightRule As Integer
    Dim HorzRel As Integer, VertRel As Integer, MoveWithText As Integer, LockAnchor As Integer
    Dim Width As String, Height As String, HorzPos As String, HorzGap As String
    Dim VertPos As String, VertGap As String
    Dim Out(1 To 14) As String, I As Integer, Result As Integer, Keep As Integer

    WDAUTOOPEN 0
    Keep = 0
    Do
        ' Read the selected frame: UnitCode (0 in, 1 cm, 2 pt, 3 pi) and the
        ' thirteen settings, measures as the word processor writes them
        ' ("3.81 cm", "1.5""", "Auto").
        ODZEMTARPARAMSIN UnitCode, Wrap, WidthRule, Width, HeightRule, Height, HorzPos, _
            HorzRel, HorzGap, VertPos, VertRel, VertGap, MoveWithText, LockAnchor
        Result = ODZEMTARDLG(Keep)
        For I = 1 To 14
            Out(I) = String$(8, Chr$(0))
        Next I
        ODZEMTARPARAMSOUT Out(1), Out(2), Out(3), Out(4), Out(5), Out(6), Out(7), _
            Out(8), Out(9), Out(10), Out(11), Out(12), Out(13), Out(14)
        For I = 1 To 14
            Out(I) = FromBuffer(Out(I))
        Next I
        ' Out(14) = "1": the user wants to see the text marks.
        Keep = 0
        Select Case Result
        Case ResultApply
            ' Apply Out(1) to Out(13) to the selected frame; measures come
            ' back without a unit mark, in the unit of UnitCode.
            Keep = 1
        Case ResultRemove
            ' Remove the selected frame; the user has confirmed it.
        Case ResultPrevFrame
            ' Select the previous frame.
        Case ResultNextFrame
            ' Select the next frame.
        Case Else
            Exit Do
        End Select
    Loop
    WDAUTOREMOVE
End Sub
