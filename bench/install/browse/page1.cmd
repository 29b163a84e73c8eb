/* page1.cmd - the start-up and page-change benchmark's first page: a window of the size of
   a wizard page with a text and two buttons, Next to page2.cmd and Cancel to the end. */
parse arg previous

flags = inst_bitor(BK_FCF_TITLEBAR, BK_FCF_SYSMENU, BK_FCF_DLGBORDER, BK_FCF_TASKLIST)
frame = bk_window_new(HWND_DESKTOP, INSTALLER_TITLE, flags)
column = bk_box_new(BOXVERT, 8)
call bk_box_pack_start frame, column, 0, 0, TRUE, TRUE, 0
heading = bk_text_new("Welcome to" INSTALLER_APPLICATION INSTALLER_VERSION, 110)
call bk_window_set_font heading, "12.WarpSans Bold"
call bk_box_pack_start column, heading, 480, 30, TRUE, FALSE, 5
body = bk_text_new("This page is built by the start-up benchmark.", 111)
call bk_box_pack_start column, body, 480, 120, TRUE, TRUE, 5
buttons = bk_box_new(BOXHORZ, 0)
call bk_box_pack_start column, buttons, 0, 0, TRUE, FALSE, 0
next = bk_button_new("~Next >", 101)
call bk_box_pack_start buttons, next, 90, 30, FALSE, FALSE, 5
cancel = bk_button_new("Cancel", 102)
call bk_box_pack_start buttons, cancel, 90, 30, FALSE, FALSE, 5
call inst_setbutton 101, "page2.cmd"
call inst_setbutton 102, "exit"
call bk_window_set_pos_size frame, 0, 0, 540, 360
call bk_window_show frame
call inst_setwindow frame
if previous <> 0 then call bk_window_destroy previous
return 0
