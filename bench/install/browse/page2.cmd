/* page2.cmd - the page the benchmark changes to: the same kind of window, Finish ends. */
parse arg previous

flags = inst_bitor(BK_FCF_TITLEBAR, BK_FCF_SYSMENU, BK_FCF_DLGBORDER, BK_FCF_TASKLIST)
frame = bk_window_new(HWND_DESKTOP, INSTALLER_TITLE, flags)
column = bk_box_new(BOXVERT, 8)
call bk_box_pack_start frame, column, 0, 0, TRUE, TRUE, 0
heading = bk_text_new("Second page", 210)
call bk_window_set_font heading, "12.WarpSans Bold"
call bk_box_pack_start column, heading, 480, 30, TRUE, FALSE, 5
body = bk_text_new("This page is built by the page-change benchmark.", 211)
call bk_box_pack_start column, body, 480, 120, TRUE, TRUE, 5
finish = bk_button_new("~Finish", 201)
call bk_box_pack_start column, finish, 90, 30, FALSE, FALSE, 5
call inst_setbutton 201, "exit"
call bk_window_set_pos_size frame, 0, 0, 540, 360
call bk_window_show frame
call inst_setwindow frame
if previous <> 0 then call bk_window_destroy previous
return 0
