/* The first page: a welcome window with Next and Cancel. */
frame = bk_window_new(HWND_DESKTOP, INSTALLER_TITLE, BK_FCF_TITLEBAR + BK_FCF_SYSMENU + BK_FCF_DLGBORDER + BK_FCF_TASKLIST)
box = bk_box_new(BOXVERT, 5)
bk_box_pack_start(frame, box, 0, 0, 1, 1, 0)
text = bk_text_new("Welcome to the installation of" INSTALLER_APPLICATION INSTALLER_VERSION".", 100)
bk_box_pack_start(box, text, 360, 40, 1, 1, 5)
buttons = bk_box_new(BOXHORZ, 5)
bk_box_pack_end(box, buttons, 0, 0, 1, 0, 0)
next = bk_button_new("~Next >", 101)
bk_box_pack_end(buttons, next, 90, 30, 0, 0, 5)
cancel = bk_button_new("Cancel", 102)
bk_box_pack_end(buttons, cancel, 90, 30, 0, 0, 5)
call inst_setbutton 101, "page2.cmd"
call inst_setbutton 102, "exit"
bk_window_set_pos_size(frame, 200, 200, 400, 200)
bk_window_show(frame)
return 0
