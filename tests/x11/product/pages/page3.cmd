/* page3.cmd - the end: one Finish button filling the client. */
parse arg previous

flags = inst_bitor(BK_FCF_TITLEBAR, BK_FCF_SYSMENU, BK_FCF_DLGBORDER)
frame = bk_window_new(HWND_DESKTOP, INSTALLER_TITLE "- Done", flags)
finish = bk_button_new("~Finish", 101)
call bk_box_pack_start frame, finish, 300, 40, TRUE, TRUE, 0
call inst_setbutton 101, "exit"

call bk_window_set_pos_size frame, 100, 300, 306, 66
call bk_window_show frame
call inst_setwindow frame
if previous <> 0 then call bk_window_destroy previous
return 0
