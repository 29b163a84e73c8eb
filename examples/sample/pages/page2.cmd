/* page2.cmd - The licence.

   The licence text is a file of package 0 (LICENSE.TXT beside the pages). inst_mleview
   takes it out of the payload and loads it into a multi-line edit control, which
   bk_mle_new makes read-only. Two radio buttons ask for the answer; the page that Next
   leads to (page3.cmd) reads them and keeps the user here until the licence is accepted. */

parse arg previous

flags = inst_bitor(BK_FCF_TITLEBAR, BK_FCF_SYSMENU, BK_FCF_DLGBORDER, BK_FCF_TASKLIST)
frame = bk_window_new(HWND_DESKTOP, INSTALLER_TITLE, flags)

column = bk_box_new(BOXVERT, 5)
call bk_box_pack_start frame, column, 0, 0, TRUE, TRUE, 0

heading = bk_text_new("Licence agreement", 210)
call bk_window_set_font heading, "12.WarpSans Bold"
call bk_box_pack_start column, heading, 500, 26, TRUE, FALSE, 5

intro = bk_text_new("Please read the licence of" INSTALLER_APPLICATION INSTALLER_VERSION "before you go on.", 211)
call bk_box_pack_start column, intro, 500, 20, TRUE, FALSE, 5

/* The licence itself, in a read-only multi-line edit control that takes the spare room. */
licence = bk_mle_new(201)
call inst_mleview "LICENSE.TXT", licence
call bk_box_pack_start column, licence, 500, 180, TRUE, TRUE, 5

/* A group box holds the two radio buttons; being siblings, they form one radio group.
   Nothing is accepted until the user says so (page1.cmd started LICENCE_ACCEPTED at 0). */
answer = bk_groupbox_new(BOXVERT, 14, "Your answer")
call bk_box_pack_start column, answer, 0, 0, TRUE, FALSE, 0
accept = bk_radiobutton_new("I ~accept the licence", 202)
call bk_box_pack_start answer, accept, 300, 22, TRUE, FALSE, 0
decline = bk_radiobutton_new("I ~do not accept the licence", 203)
call bk_box_pack_start answer, decline, 300, 22, TRUE, FALSE, 0
/* Coming back to this page after accepting keeps the answer. */
if inst_findvar("LICENCE_ACCEPTED") = 1 then call bk_checkbox_set accept, 1
else call bk_checkbox_set decline, 1

buttons = bk_box_new(BOXHORZ, 0)
call bk_box_pack_start column, buttons, 0, 0, TRUE, FALSE, 0
filler = bk_text_new("", 0)
call bk_box_pack_start buttons, filler, 10, 30, TRUE, FALSE, 0
back = bk_button_new("< ~Back", 103)
call bk_box_pack_start buttons, back, 90, 30, FALSE, FALSE, 5
next = bk_button_new("~Next >", 101)
call bk_box_pack_start buttons, next, 90, 30, FALSE, FALSE, 5
cancel = bk_button_new("Cancel", 102)
call bk_box_pack_start buttons, cancel, 90, 30, FALSE, FALSE, 5

call inst_setbutton 103, "page1.cmd"
call inst_setbutton 101, "page3.cmd"
call inst_setbutton 102, "exit"

/* REXX variables end with the page. What a later page needs goes into the installer's
   variable store: here the window and the "accept" button, which page3.cmd looks at. */
call inst_savevar "LICENCE_WINDOW", frame
call inst_savevar "LICENCE_ACCEPT", accept

width = 540
height = 420
call bk_window_set_pos_size frame, (bk_screen_width() - width) % 2, (bk_screen_height() - height) % 2, width, height
call bk_window_show frame

call inst_setwindow frame
if previous <> 0 then call bk_window_destroy previous
return 0
