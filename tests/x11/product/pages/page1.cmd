/* page1.cmd - four rows of 40 pixels filling the client: a check box, the destination,
   Next and Cancel, so a test can click each row at a known place. */
parse arg previous

flags = inst_bitor(BK_FCF_TITLEBAR, BK_FCF_SYSMENU, BK_FCF_DLGBORDER)
frame = bk_window_new(HWND_DESKTOP, INSTALLER_TITLE, flags)
column = bk_box_new(BOXVERT, 0)
call bk_box_pack_start frame, column, 0, 0, TRUE, TRUE, 0

agree = bk_checkbox_new("I ~agree", 120)
call bk_box_pack_start column, agree, 300, 40, TRUE, FALSE, 0
entry = bk_entryfield_new(INSTALLER_PATH, 130)
call bk_box_pack_start column, entry, 300, 40, TRUE, FALSE, 0
next = bk_button_new("~Next", 101)
call bk_box_pack_start column, next, 300, 40, TRUE, FALSE, 0
cancel = bk_button_new("Cancel", 102)
call bk_box_pack_start column, cancel, 300, 40, TRUE, FALSE, 0

call inst_setbutton 101, "page2.cmd"
call inst_setbutton 102, "exit"
call inst_savevar "AGREE", agree
call inst_savevar "ENTRY", entry

/* 3-pixel border and a 20-pixel title bar around a 300 x 160 client. */
call bk_window_set_pos_size frame, 100, 300, 306, 186
call bk_window_show frame
call inst_setwindow frame
return 0
