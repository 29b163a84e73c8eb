/* page3.cmd - The destination, with the directory chooser.

   First this page finishes the licence page's business: when it was reached from there
   and "I accept" is not checked, it says why, binds the licence page's buttons again
   (binding is per page run, so starting this page forgot them) and returns without a
   window of its own: the licence page stays as it was.

   The chooser is three controls of the page's own: a list of drives, a container of
   folders and an entry field. inst_setdircontainer makes them work together: choosing a
   drive or opening a folder (double-click, or ".." to go up) writes the resulting
   destination, the folder followed by the default path without its drive, into the
   entry field. The user may also type into the field. The next page reads it. */

parse arg previous

if previous = inst_findvar("LICENCE_WINDOW") then do
  if inst_querycheck(inst_findvar("LICENCE_ACCEPT")) <> 1 then do
    call inst_mesg "Sample can only be installed when you accept its licence. " ||,
                   "Choose ""I accept the licence"" to go on, or Cancel to leave."
    call inst_setbutton 103, "page1.cmd"
    call inst_setbutton 101, "page3.cmd"
    call inst_setbutton 102, "exit"
    return 0
  end
  call inst_savevar "LICENCE_ACCEPTED", 1
end

flags = inst_bitor(BK_FCF_TITLEBAR, BK_FCF_SYSMENU, BK_FCF_DLGBORDER, BK_FCF_TASKLIST)
frame = bk_window_new(HWND_DESKTOP, INSTALLER_TITLE, flags)

column = bk_box_new(BOXVERT, 5)
call bk_box_pack_start frame, column, 0, 0, TRUE, TRUE, 0

heading = bk_text_new("Destination", 310)
call bk_window_set_font heading, "12.WarpSans Bold"
call bk_box_pack_start column, heading, 500, 26, TRUE, FALSE, 5

intro = bk_text_new("Choose a drive, then open the folder to install into with a double-click. " ||,
                    "The destination below follows your choice; you can also type it.", 311)
call bk_window_set_style intro, BK_DT_WORDBREAK, BK_DT_WORDBREAK
call bk_box_pack_start column, intro, 500, 36, TRUE, FALSE, 5

/* Drives on the left, folders on the right. A list box always has the id 0. */
browse = bk_box_new(BOXHORZ, 0)
call bk_box_pack_start column, browse, 0, 0, TRUE, TRUE, 0
drives = bk_listbox_new(0)
call bk_box_pack_start browse, drives, 220, 180, FALSE, TRUE, 5
folders = bk_container_new(301)
call bk_box_pack_start browse, folders, 270, 180, TRUE, TRUE, 5

/* The destination: the entry field starts with the default path from product.toml. */
label = bk_text_new("Install" INSTALLER_APPLICATION "into:", 312)
call bk_box_pack_start column, label, 500, 20, TRUE, FALSE, 5
entry = bk_entryfield_new(INSTALLER_PATH, 302)
call bk_box_pack_start column, entry, 500, 24, TRUE, FALSE, 5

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

call inst_setbutton 103, "page2.cmd"
call inst_setbutton 101, "page4.cmd"
call inst_setbutton 102, "exit"

width = 540
height = 440
call bk_window_set_pos_size frame, (bk_screen_width() - width) % 2, (bk_screen_height() - height) % 2, width, height
call bk_window_show frame

/* Now the chooser: it lists the drives with free space and selects the first one, which
   fills the folders and the entry field. */
call inst_setdircontainer folders, entry, drives

/* page4.cmd reads the entry field when it is reached from this window. */
call inst_savevar "DESTINATION_WINDOW", frame
call inst_savevar "DESTINATION_ENTRY", entry

call inst_setwindow frame
if previous <> 0 then call bk_window_destroy previous
return 0
